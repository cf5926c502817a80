// A stand-in for an outside program on Windows, run by the process runner's
// tests: it writes the arguments it received, as its C runtime split them,
// each followed by a NUL, to the file named by ZQ37_ECHO_FILE (relative to
// its working folder). It fails with 90 if the system's own splitter
// (CommandLineToArgvW) disagrees with the runtime. It also writes
// ZQ37_ECHO_OUT to its output ZQ37_ECHO_REPEAT times and ZQ37_ECHO_ERR to its
// error, sleeps ZQ37_ECHO_SLEEP_MS and exits with ZQ37_ECHO_EXIT.
// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

std::wstring Variable(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value != nullptr ? value : L"";
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n,
                      nullptr, nullptr);
  return narrow;
}

void Write(HANDLE to, const std::string& bytes) {
  DWORD written = 0;
  if (!bytes.empty()) WriteFile(to, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int systemCount = 0;
  wchar_t** systemArgv = CommandLineToArgvW(GetCommandLineW(), &systemCount);
  bool agree = systemArgv != nullptr && systemCount == argc;
  for (int i = 1; agree && i < argc; ++i) agree = std::wstring(argv[i]) == systemArgv[i];

  const std::wstring file = Variable(L"ZQ37_ECHO_FILE");
  if (!file.empty()) {
    std::string words;
    for (int i = 1; i < argc; ++i) words += Utf8(argv[i]) + '\0';
    // Two of us may run at once (GPX and KML are made side by side): the
    // one that finds the file open waits for the other to finish with it.
    HANDLE out = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 200 && out == INVALID_HANDLE_VALUE; ++attempt) {
      out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (out == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION) break;
      if (out == INVALID_HANDLE_VALUE) Sleep(10);
    }
    if (out == INVALID_HANDLE_VALUE) return 91;
    Write(out, words);
    CloseHandle(out);
  }
  const std::string said = Utf8(Variable(L"ZQ37_ECHO_OUT"));
  for (int n = std::max(1, _wtoi(Variable(L"ZQ37_ECHO_REPEAT").c_str())); n > 0; --n) {
    Write(GetStdHandle(STD_OUTPUT_HANDLE), said);
  }
  Write(GetStdHandle(STD_ERROR_HANDLE), Utf8(Variable(L"ZQ37_ECHO_ERR")));
  Sleep(static_cast<DWORD>(_wtoi(Variable(L"ZQ37_ECHO_SLEEP_MS").c_str())));
  if (!agree) return 90;
  return _wtoi(Variable(L"ZQ37_ECHO_EXIT").c_str());
}
