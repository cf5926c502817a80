// RunProgram on Windows: CreateProcessW with a command line quoted so that the
// program's runtime splits it back into exactly our arguments, no shell in
// between, the program found on PATH by us. The program and anything it
// starts run in a job object, so that stopping it at the time limit stops
// them all.
#include "link/program_run.h"

#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwctype>

#include "link/win32_text.h"
#include "link/windows_command_line.h"

namespace zq37 {

namespace {

// How often the waiting caller gets control back.
constexpr DWORD kPollSliceMs = 20;

using SteadyTime = std::chrono::steady_clock;

class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Reset(); }
  void Reset(HANDLE h = nullptr) {
    if (h_ != nullptr) CloseHandle(h_);
    h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
  }
  HANDLE Get() const { return h_; }
  HANDLE* Out() { return &h_; }

 private:
  HANDLE h_;
};

std::wstring EnvironmentValue(const wchar_t* name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), n));
  return value;
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Utf16FromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring Upper(std::wstring_view text) {
  std::wstring upper(text);
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  return upper;
}

// Our environment with the run's variables set or replaced (names compare
// without case, as Windows does), as a block of "name=value\0" entries
// sorted by name, ending in an empty one.
std::wstring EnvironmentBlock(const ProgramRun& run) {
  std::vector<std::wstring> entries;
  std::vector<std::wstring> replaced;
  for (const auto& [name, value] : run.environment) {
    replaced.push_back(Upper(Utf16FromUtf8(name)) + L"=");
  }
  if (wchar_t* ours = GetEnvironmentStringsW()) {
    for (const wchar_t* e = ours; *e != L'\0'; e += wcslen(e) + 1) {
      const std::wstring entry(e);
      // Entries such as "=C:=C:\work" (a drive's current folder) start with '='.
      const size_t nameEnd = entry.find(L'=', 1);
      const std::wstring key = Upper(entry.substr(0, nameEnd + 1));
      if (std::find(replaced.begin(), replaced.end(), key) == replaced.end()) {
        entries.push_back(entry);
      }
    }
    FreeEnvironmentStringsW(ours);
  }
  for (const auto& [name, value] : run.environment) {
    entries.push_back(Utf16FromUtf8(name) + L"=" + Utf16FromUtf8(value));
  }
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return Upper(a.substr(0, a.find(L'=', 1))) < Upper(b.substr(0, b.find(L'=', 1)));
  });
  std::wstring block;
  for (const std::wstring& entry : entries) block += entry + L'\0';
  block += L'\0';
  return block;
}

// Reads what the pipe holds now, without waiting for more.
void DrainOutput(HANDLE pipe, std::string& kept) {
  char chunk[4096];
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) return;
    DWORD n = 0;
    if (!ReadFile(pipe, chunk, std::min<DWORD>(waiting, sizeof chunk), &n, nullptr) || n == 0) {
      return;
    }
    const size_t room = kMaxProgramOutput - std::min(kept.size(), kMaxProgramOutput);
    kept.append(chunk, std::min(static_cast<size_t>(n), room));
  }
}

std::string StartError(const std::string& what) {
  return what + ": " + SystemErrorText(GetLastError());
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run) {
  ProgramResult result;
  if (run.arguments.empty()) {
    result.startError = "no program named";
    return result;
  }
  for (const std::string& argument : run.arguments) {
    if (argument.find('\0') != std::string::npos) {
      result.startError = "an argument holds a NUL character";
      return result;
    }
  }
  const std::string searchPath = ProgramSearchPath(
      run.arguments[0], Utf8FromUtf16(EnvironmentValue(L"PATH")),
      {Utf8FromUtf16(EnvironmentValue(L"ProgramFiles")),
       Utf8FromUtf16(EnvironmentValue(L"ProgramFiles(x86)"))});
  const WindowsProgram program = FindWindowsProgram(run.arguments[0], searchPath, IsFile);
  if (!program.error.empty()) {
    result.startError = program.error;
    result.searchedFolders = program.searched;
    return result;
  }
  std::vector<std::string> arguments = run.arguments;
  arguments[0] = program.path;
  std::wstring commandLine = Utf16FromUtf8(WindowsCommandLine(arguments));
  const std::wstring applicationName = Utf16FromUtf8(program.path);
  std::wstring environment = EnvironmentBlock(run);
  const std::wstring folder = Utf16FromUtf8(run.workingDirectory);

  // Its output and error go into one pipe; its input reads nothing.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle readEnd, writeEnd;
  if (!CreatePipe(readEnd.Out(), writeEnd.Out(), &inheritable, 0)) {
    result.startError = StartError("no pipe for its output");
    return result;
  }
  SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
  Handle nothing(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inheritable, OPEN_EXISTING, 0, nullptr));

  // Only these handles are inherited, not whatever else of ours is
  // inheritable at the moment (a port, another run's pipe).
  HANDLE inherited[] = {writeEnd.Get(), nothing.Get()};
  const DWORD inheritedCount = nothing.Get() != nullptr ? 2 : 1;
  SIZE_T listSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  std::vector<char> listStorage(listSize);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listStorage.data());
  const bool haveList =
      InitializeProcThreadAttributeList(attributes, 1, 0, &listSize) &&
      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                inheritedCount * sizeof(HANDLE), nullptr, nullptr);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = nothing.Get();
  startup.StartupInfo.hStdOutput = writeEnd.Get();
  startup.StartupInfo.hStdError = writeEnd.Get();
  if (haveList) startup.lpAttributeList = attributes;

  Handle job(CreateJobObjectW(nullptr, nullptr));
  if (job.Get() != nullptr) {
    // Should we end before it, whatever it started ends with us.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }

  // Suspended until it is in the job; no console window of its own.
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | CREATE_SUSPENDED |
                      (haveList ? EXTENDED_STARTUPINFO_PRESENT : 0);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(applicationName.c_str(), commandLine.data(), nullptr, nullptr,
                                      TRUE, flags, environment.data(),
                                      folder.empty() ? nullptr : folder.c_str(),
                                      &startup.StartupInfo, &process);
  const DWORD startFailure = GetLastError();
  if (haveList) DeleteProcThreadAttributeList(attributes);
  writeEnd.Reset();  // the program holds the only write end now
  if (!started) {
    result.startError = SystemErrorText(startFailure);
    return result;
  }
  Handle processHandle(process.hProcess);
  Handle thread(process.hThread);
  const bool inJob =
      job.Get() != nullptr && AssignProcessToJobObject(job.Get(), processHandle.Get());
  ResumeThread(thread.Get());

  const auto deadline = SteadyTime::now() + std::chrono::milliseconds(run.timeLimitMs);
  for (;;) {
    DrainOutput(readEnd.Get(), result.output);
    if (WaitForSingleObject(processHandle.Get(), kPollSliceMs) == WAIT_OBJECT_0) {
      // What it wrote last is still in the pipe (unless a child of its own
      // holds the pipe open: then only what is there now).
      DrainOutput(readEnd.Get(), result.output);
      DWORD code = 0;
      GetExitCodeProcess(processHandle.Get(), &code);
      result.outcome = ProgramResult::Outcome::kExited;
      result.exitStatus = static_cast<int>(code);
      break;
    }
    if (SteadyTime::now() >= deadline) {
      // A Windows program cannot be asked to end as with SIGTERM; it is
      // ended, with what it started.
      if (!inJob || !TerminateJobObject(job.Get(), 1)) TerminateProcess(processHandle.Get(), 1);
      WaitForSingleObject(processHandle.Get(), INFINITE);
      result.outcome = ProgramResult::Outcome::kTimedOut;
      break;
    }
    if (run.whileWaiting) run.whileWaiting();
  }
  return result;
}

}  // namespace zq37

#endif
