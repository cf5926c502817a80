// A stand-in for GPSBabel in the Windows tests, installed as gpsbabel.exe:
// it appends the arguments it received (as its C runtime split them, each
// followed by a tab, the run ended by a line end) to the file named by
// ZQ37_STAND_IN_LOG, checks that every file it is told to read (-f NAME)
// exists, and writes every file it is told to write (-F NAME) with one line
// naming its inputs. Relative names are taken from its working folder, as
// GPSBabel takes them. Exit status 0; 1 with a line on its error output when
// an input is missing, as GPSBabel fails then.
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n,
                      nullptr, nullptr);
  return narrow;
}

void WriteTo(HANDLE to, const std::string& bytes) {
  DWORD written = 0;
  if (bytes.empty()) return;
  WriteFile(to, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// GPX and KML are made side by side: the run that finds the log open waits
// for the other to finish with it.
bool AppendToLog(const std::wstring& log, const std::string& line) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    HANDLE out = CreateFileW(log.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
      WriteTo(out, line);
      CloseHandle(out);
      return true;
    }
    if (GetLastError() != ERROR_SHARING_VIOLATION) return false;
    Sleep(10);
  }
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::string line;
  std::vector<std::wstring> inputs, outputs;
  for (int i = 1; i < argc; ++i) {
    line += Utf8(argv[i]) + '\t';
    if (i + 1 < argc && std::wstring(argv[i]) == L"-f") inputs.push_back(argv[i + 1]);
    if (i + 1 < argc && std::wstring(argv[i]) == L"-F") outputs.push_back(argv[i + 1]);
  }
  const wchar_t* log = _wgetenv(L"ZQ37_STAND_IN_LOG");
  if (log != nullptr && !AppendToLog(log, line + '\n')) return 3;

  std::string read = "made from";
  for (const std::wstring& input : inputs) {
    if (GetFileAttributesW(input.c_str()) == INVALID_FILE_ATTRIBUTES) {
      WriteTo(GetStdHandle(STD_ERROR_HANDLE), "Cannot open '" + Utf8(input) + "' for read.\n");
      return 1;
    }
    read += ' ' + Utf8(input);
  }
  for (const std::wstring& output : outputs) {
    HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
      WriteTo(GetStdHandle(STD_ERROR_HANDLE), "Cannot open '" + Utf8(output) + "' for write.\n");
      return 1;
    }
    WriteTo(out, read + '\n');
    CloseHandle(out);
  }
  return 0;
}
