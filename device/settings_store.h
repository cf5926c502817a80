// The utility's persisted settings: a few text values under KELMORA/ZQ37LINK,
// shared by the window and the command-line tool.
//
// On Linux and macOS they live in ~/.config/KELMORA/ZQ37LINK.conf
// ($XDG_CONFIG_HOME honoured), in the INI form that earlier releases wrote
// through Qt: values in the [General] section, Qt's quoting and escapes. Other
// sections and keys found there are kept when the file is saved again. On
// Windows they live in the registry key HKCU\Software\KELMORA\ZQ37LINK.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace zq37 {

class SettingsStore {
 public:
  // The store at its usual place for this user.
  static SettingsStore ForCurrentUser();
  // A store in the INI file at path (on every platform: tests and tools).
  explicit SettingsStore(std::string iniPath);

  // Reads the values again. A file that is missing gives no values; a file
  // that cannot be parsed gives no values either and is left as it is until
  // the next Save writes over it.
  void Load();
  // The value of key in the [General] section, unquoted and unescaped; ""
  // for a value that is no single text (a list).
  std::optional<std::string> Value(const std::string& key) const;
  void SetValue(const std::string& key, const std::string& value);
  // Writes every value: to a temporary file beside the target, flushed, then
  // renamed over it, so a failed save never leaves a damaged file. False when
  // that failed; error() says why.
  bool Save();

  bool parseFailed() const { return parseFailed_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  struct Ini;  // the file's sections, in order
  bool LoadIni();
  bool SaveIni();
#ifdef _WIN32
  bool useRegistry_ = false;
  void LoadRegistry();
  bool SaveRegistry();
#endif

  std::string path_;
  std::map<std::string, std::string> general_;
  // The file's own text of each [General] value not set since the load,
  // written back as it was: a list or a typed value of another writer, or a
  // quoting of its own, survives a save of ours unchanged.
  std::map<std::string, std::string> rawGeneral_;
  // The file's text outside [General], kept as it was.
  std::string otherSections_;
  bool parseFailed_ = false;
  std::string error_;
};

// Qt's INI value text: quoting and backslash escapes as Qt reads and writes
// them. Exposed for the tests.
std::string UnescapeIniValue(const std::string& raw);
std::string EscapeIniValue(const std::string& value);

}  // namespace zq37
