/*
 * Builds Windows command lines and finds the file that a program name stands for, working on
 * strings only and asking a caller's predicate whether a file exists. FindWindowsProgram refuses
 * batch files and takes a name with a folder as it stands. Otherwise it walks the ';'-separated
 * PATH value through Candidates, which adds ".exe" then ".com" to a name with no extension.
 * ProgramSearchPath widens that PATH value for GPSBabel, and QuoteWindowsArgument quotes every
 * argument after the first for WindowsCommandLine.
 */
#include "link/windows_command_line.h"

#include <algorithm>
#include <cctype>

namespace zq37 {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "C:\..." or "C:/..." or a network path "\\server\...".
bool IsAbsolute(std::string_view path) {
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
      IsSeparator(path[2])) {
    return true;
  }
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

bool HasFolder(std::string_view name) {
  // A drive colon counts as a folder too, so "C:tool" is taken as it stands rather than searched
  // for on PATH.
  return std::any_of(name.begin(), name.end(), [](char c) { return IsSeparator(c) || c == ':'; });
}

// The extension of the name's last part, in lower case, with its dot; empty
// when it has none.
std::string ExtensionOf(std::string_view name) {
  // Only the last part is looked at: in "tools.v2\gpsbabel" the dot lies in a folder, so the name
  // has no extension.
  const size_t lastPart = name.find_last_of("\\/:");
  const std::string_view file =
      lastPart == std::string_view::npos ? name : name.substr(lastPart + 1);
  const size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(file.substr(dot));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// The files that may be meant by `name` in `folder` (empty: as it stands).
std::vector<std::string> Candidates(std::string_view folder, std::string_view name) {
  std::string base(folder);
  // For example, folder "C:\bin" and name "gpsbabel" give "C:\bin\gpsbabel.exe", then
  // "C:\bin\gpsbabel.com".
  if (!base.empty() && !IsSeparator(base.back())) base += '\\';
  base += name;
  if (!ExtensionOf(name).empty()) return {base};
  return {base + ".exe", base + ".com"};
}

}  // namespace

std::string QuoteWindowsArgument(std::string_view argument) {
  // An empty argument is quoted as well, since otherwise it would vanish from the line.
  const bool plain = !argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos;
  if (plain) return std::string(argument);
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each stands for half.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(backslashes * 2, '\\');  // before the closing quote
  quoted += '"';
  return quoted;
}

std::string WindowsCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i == 0) {
      line = "\"" + arguments[0] + "\"";
    } else {
      line += ' ';
      line += QuoteWindowsArgument(arguments[i]);
    }
  }
  return line;
}

WindowsProgram FindWindowsProgram(std::string_view name, std::string_view pathVariable,
                                  const std::function<bool(const std::string&)>& isFile) {
  const std::string shown(name);
  if (name.empty()) return {"", "no program named", {}};
  // The two-character view catches an embedded NUL as well as a quote.
  if (name.find_first_of(std::string_view("\"\0", 2)) != std::string_view::npos) {
    return {"", "a program name cannot hold a quote", {}};
  }
  const std::string extension = ExtensionOf(name);
  if (extension == ".bat" || extension == ".cmd") {
    return {"", shown + " is a batch file; those are not run, since cmd.exe would take parts of "
                        "their arguments as commands",
            {}};
  }
  if (HasFolder(name)) {
    for (const std::string& file : Candidates("", name)) {
      if (isFile(file)) return {file, "", {}};
    }
    return {"", "no such program: " + shown, {}};
  }
  std::vector<std::string> searched;
  // The loop runs while start <= size, so the last entry is read even with no ';' after it: "a;b"
  // gives "a", then "b". An empty or trailing entry yields an empty folder, which IsAbsolute
  // rejects.
  for (size_t start = 0; start <= pathVariable.size();) {
    size_t end = pathVariable.find(';', start);
    if (end == std::string_view::npos) end = pathVariable.size();
    std::string_view folder = pathVariable.substr(start, end - start);
    start = end + 1;
    // An entry may be quoted as a whole ("C:\Program Files\x").
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    // Relative entries, empty ones included, are neither searched nor listed in searched.
    if (!IsAbsolute(folder)) continue;
    for (const std::string& file : Candidates(folder, name)) {
      if (isFile(file)) return {file, "", {}};
    }
    searched.emplace_back(folder);
  }
  return {"", shown + " not found on PATH", searched};
}

std::string ProgramSearchPath(std::string_view name, std::string_view pathVariable,
                              const std::vector<std::string>& programFilesFolders) {
  std::string path(pathVariable);
  std::string program;
  // Only ASCII letters are lower-cased, which is enough for "GPSBabel.EXE" to match.
  for (char c : name) program += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (program != "gpsbabel" && program != "gpsbabel.exe") return path;
  for (const std::string& folder : programFilesFolders) {
    if (folder.empty()) continue;
    if (!path.empty()) path += ';';
    path += folder;
    // For example, "C:\Program Files" appends ";C:\Program Files\GPSBabel" after the PATH value.
    if (folder.back() != '\\') path += '\\';
    path += "GPSBabel";
  }
  return path;
}

}  // namespace zq37
