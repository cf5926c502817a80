/*
 * Finds the folder of the running executable (GetModuleFileNameW on Windows, the /proc/self/exe
 * link elsewhere) and prefers a companion program found there, else hands back the bare name so a
 * PATH lookup can find it.
 */
#include "link/program_path.h"

#include <filesystem>
#include <iterator>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include "link/win32_text.h"
#endif

namespace zq37 {

namespace fs = std::filesystem;

std::string RunningProgramFolder() {
#ifdef _WIN32
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  // A result equal to the buffer size means the path was cut short, so it counts as no answer.
  if (n == 0 || n >= std::size(path)) return {};
  const fs::path program(std::wstring(path, n));
  return Utf8FromUtf16(program.parent_path().wstring());
#else
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().string();
#endif
}

std::string FindCompanionProgram(const std::string& name) {
#ifdef _WIN32
  const std::string file = name + ".exe";
#else
  const std::string& file = name;
#endif
  const std::string folder = RunningProgramFolder();
  if (folder.empty()) return name;
  std::error_code error;
#ifdef _WIN32
  const std::string beside = folder + "\\" + file;
  if (fs::is_regular_file(fs::path(Utf16FromUtf8(beside)), error)) return beside;
#else
  const std::string beside = (fs::path(folder) / file).string();
  if (fs::is_regular_file(beside, error)) return beside;
#endif
  return name;
}

}  // namespace zq37
