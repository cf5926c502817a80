/*
 * Keeps the utility's settings as general key/value texts, loaded from and saved to an INI file
 * or, when ForCurrentUser runs on Windows, the current user's registry key. Load resets every
 * member. It then fills general_ with unescaped values, rawGeneral_ with each value's text as the
 * file had it, and otherSections_ with every line outside [General]. SetValue drops a key's raw
 * text so that Save escapes the new value instead. Save writes [General] first, then the kept
 * lines, through WriteFileSafely; UnescapeIniValue and EscapeIniValue convert between a value and
 * its quoted, escaped file text.
 */
#include "device/settings_store.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "link/safe_file.h"
#include "link/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zq37 {

namespace {

// Folder and file name parts of the INI path used off Windows.
constexpr const char* kOrganisation = "KELMORA";
constexpr const char* kApplication = "ZQ37LINK";
// Larger than any settings file this utility writes; a bigger one is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// Cuts spaces, tabs, CR and LF from both ends, e.g. "  a b \r" gives "a b"; a text of only those
// characters gives an empty string.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// -1 marks a character that is no hex digit, which ends a \x run when reading and decides
// escapeNextIfHex when writing.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes a code as one to three UTF-8 bytes, e.g. 0xE9 is below 0x800 and gives 0xC0|3 = C3, then
// 0x80|0x29 = A9.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A line of the file is text: a NUL or other control bytes mean it is not a
// settings file at all.
bool IsTextLine(const std::string& line) {
  for (unsigned char c : line) {
    // Tab and CR pass, because CR is left over from CR LF line ends when getline splits only at
    // LF.
    if (c < 0x20 && c != '\t' && c != '\r') return false;
  }
  return true;
}

}  // namespace

// Walks the trimmed text once: a double quote toggles quoting and is dropped, a backslash reads
// the next character as an escape, and an unquoted comma or semicolon ends the scan. E.g. "a;b" ;c
// in quotes up to b gives a;b: the quoted ';' is kept, the blank is dropped by the resize, and the
// second ';' starts a comment.
std::string UnescapeIniValue(const std::string& raw) {
  std::string out;
  // Blanks in the file around a value are the file's layout, not the value;
  // what quotes or escapes made is the value's, even at either end (a
  // "\t" at the end of a folder name stays).
  size_t kept = 0;  // out's length up to its last character that is not layout
  bool quoted = false;
  bool isList = false;
  const std::string text = Trim(raw);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    // A backslash that is the last character has nothing to escape, so it falls through to the
    // plain branch and is kept.
    if (c == '\\' && i + 1 < text.size()) {
      const char e = text[++i];
      switch (e) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case 'x': {
          unsigned code = 0;
          while (i + 1 < text.size() && HexDigit(text[i + 1]) >= 0) code = code * 16 + HexDigit(text[++i]);
          AppendUtf8(out, code);
          break;
        }
        default:
          // Octal escapes also take every octal digit that follows: \101 is 65, "A", and \0 alone
          // is a NUL byte.
          if (e >= '0' && e <= '7') {
            unsigned code = e - '0';
            while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7') {
              code = code * 8 + (text[++i] - '0');
            }
            AppendUtf8(out, code);
          } else {
            out += e;  // \" \\ \' \? and anything unknown stand for themselves
          }
      }
      // Anything made by an escape counts as value, so a trailing \t survives the resize below.
      kept = out.size();
    } else if (c == ',' && !quoted) {
      isList = true;
      break;
    } else if (c == ';' && !quoted) {
      break;  // a comment to the end of the line
    } else {
      out += c;
      // Unquoted blanks are appended but do not move kept, so the resize drops them if only layout
      // follows; inside quotes a blank is value.
      if (quoted || (c != ' ' && c != '\t' && c != '\r')) kept = out.size();
    }
  }
  // Several comma-separated items are a list, which is no single text value.
  if (isList) return {};
  out.resize(kept);
  // A leading "@" is Qt's mark of a typed value; "@@" is a literal "@".
  if (out.rfind("@@", 0) == 0) return out.substr(1);
  return out;
}

// Builds the file text of a value: a leading "@" is doubled, control characters, quotes and
// backslashes become escapes, and the result is quoted when needed. E.g. "a,b" is written in
// quotes and a tab as \t.
std::string EscapeIniValue(const std::string& value) {
  std::string out;
  bool needsQuotes = false;
  // Set after \0 or \xNN: a hex digit written plainly right after it would be read back as part of
  // that escape.
  bool escapeNextIfHex = false;
  static const char* const kHex = "0123456789abcdef";
  const std::string text = value.rfind('@', 0) == 0 ? "@" + value : value;
  for (unsigned char c : text) {
    // Unquoted, any of these would end the value when it is read back.
    if (c == ';' || c == ',' || c == '=') needsQuotes = true;
    if (escapeNextIfHex && HexDigit(static_cast<char>(c)) >= 0) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      // The flag stays set, since the \x escape just written would swallow a following hex digit
      // too.
      continue;
    }
    escapeNextIfHex = false;
    switch (c) {
      case '\0': out += "\\0"; escapeNextIfHex = true; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      case '"':
      case '\\':
        out += '\\';
        out += static_cast<char>(c);
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
          escapeNextIfHex = true;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  // Spaces at either end would be trimmed as layout when read back; quotes keep them.
  if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) {
    out = "\"" + out + "\"";
  }
  return out;
}

SettingsStore::SettingsStore(std::string iniPath) : path_(std::move(iniPath)) {}

SettingsStore SettingsStore::ForCurrentUser() {
#ifdef _WIN32
  SettingsStore store{std::string()};
  store.useRegistry_ = true;
  store.Load();
  return store;
#else
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (home != nullptr && home[0] != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = ".config";
  }
  SettingsStore store((base / kOrganisation / (std::string(kApplication) + ".conf")).string());
  store.Load();
  return store;
#endif
}

// Returns the unescaped text; a list in the file reads as an empty string, not as a missing key.
std::optional<std::string> SettingsStore::Value(const std::string& key) const {
  const auto it = general_.find(key);
  if (it == general_.end()) return std::nullopt;
  return it->second;
}

// Erasing the raw text makes Save write this value through EscapeIniValue rather than the file's
// old text.
void SettingsStore::SetValue(const std::string& key, const std::string& value) {
  general_[key] = value;
  rawGeneral_.erase(key);
}

// Every member is reset first so that values of an earlier load never mix with this one.
void SettingsStore::Load() {
  general_.clear();
  rawGeneral_.clear();
  otherSections_.clear();
  parseFailed_ = false;
  error_.clear();
#ifdef _WIN32
  if (useRegistry_) {
    LoadRegistry();
    return;
  }
#endif
  // A parse error keeps error_ but drops the partly read values, so the store reads as empty and
  // parseFailed() is true.
  if (!LoadIni()) {
    general_.clear();
    rawGeneral_.clear();
    otherSections_.clear();
    parseFailed_ = true;
  }
}

bool SettingsStore::Save() {
#ifdef _WIN32
  if (useRegistry_) return SaveRegistry();
#endif
  return SaveIni();
}

bool SettingsStore::LoadIni() {
  std::error_code ec;
  const std::filesystem::path file = PathFromUtf8(path_);
  // A missing file is no error: it is the state before the first save.
  if (!std::filesystem::exists(file, ec)) return true;
  if (!std::filesystem::is_regular_file(file, ec) ||
      std::filesystem::file_size(file, ec) > kMaxFileBytes) {
    error_ = path_ + " is not a settings file";
    return false;
  }
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    error_ = "cannot read " + path_;
    return false;
  }
  bool inGeneral = true;  // keys before any section header are general ones
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!IsTextLine(line)) {
      error_ = path_ + ": line " + std::to_string(lineNumber) + " is not text";
      return false;
    }
    const std::string trimmed = Trim(line);
    // Blank and comment lines in [General] are dropped because Save rebuilds that section;
    // elsewhere they are kept verbatim.
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') {
      if (!inGeneral) otherSections_ += line + "\n";
      continue;
    }
    if (trimmed[0] == '[') {
      if (trimmed.back() != ']') {
        error_ = path_ + ": line " + std::to_string(lineNumber) + " is no section";
        return false;
      }
      // A later [General] header switches back, and its keys join or replace the earlier ones.
      inGeneral = trimmed == "[General]";
      if (!inGeneral) otherSections_ += line + "\n";
      continue;
    }
    const size_t equals = trimmed.find('=');
    // equals == 0 is a line that starts with "=", a setting with no key.
    if (equals == std::string::npos || equals == 0) {
      error_ = path_ + ": line " + std::to_string(lineNumber) + " is no setting";
      return false;
    }
    if (inGeneral) {
      const std::string key = Trim(trimmed.substr(0, equals));
      const std::string raw = Trim(trimmed.substr(equals + 1));
      // For a duplicate key, both maps keep the last line's value.
      general_[key] = UnescapeIniValue(raw);
      rawGeneral_[key] = raw;
    } else {
      otherSections_ += line + "\n";
    }
  }
  return true;
}

bool SettingsStore::SaveIni() {
  std::error_code ec;
  // This makes the folder before a first save; its error code is not checked here.
  std::filesystem::create_directories(PathFromUtf8(path_).parent_path(), ec);
  std::ostringstream text;
  text << "[General]\n";
  for (const auto& [key, value] : general_) {
    const auto raw = rawGeneral_.find(key);
    // A key that still has raw text is written as the file had it, so lists and other writers'
    // quoting come back unchanged.
    text << key << '=' << (raw != rawGeneral_.end() ? raw->second : EscapeIniValue(value)) << '\n';
  }
  // The blank line separates [General] from the kept lines, each of which already ends in a
  // newline.
  if (!otherSections_.empty()) text << '\n' << otherSections_;
  std::string why;
  if (!WriteFileSafely(path_, text.str(), &why)) {
    error_ = why;
    return false;
  }
  // A successful write replaces an unparsable file, so the flag is cleared.
  parseFailed_ = false;
  return true;
}

#ifdef _WIN32
namespace {
// The first call, with no buffer, returns the number of wide characters needed, and the second
// converts into a buffer of that size; Narrow works the same way.
std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}
std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string text(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                      nullptr, nullptr);
  return text;
}
const wchar_t* const kRegistryKey = L"Software\\KELMORA\\ZQ37LINK";
}  // namespace

void SettingsStore::LoadRegistry() {
  HKEY key;
  // A missing key leaves the store empty, as a missing file does.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameChars = 256;
    DWORD type = 0;
    BYTE data[2048];
    // Two bytes are held back so that a string filling the rest of the buffer can still be ended
    // with a NUL at data[dataBytes].
    DWORD dataBytes = sizeof data - sizeof(wchar_t);
    const LONG result = RegEnumValueW(key, index, name, &nameChars, nullptr, &type, data, &dataBytes);
    if (result == ERROR_NO_MORE_ITEMS) break;
    // A value that cannot be read into these buffers is skipped, and enumeration goes on.
    if (result != ERROR_SUCCESS) continue;
    if (type == REG_SZ) {
      // A registry string need not end in NUL; these two zero bytes end it as one wchar_t.
      data[dataBytes] = 0;
      data[dataBytes + 1] = 0;
      general_[Narrow(name)] = Narrow(reinterpret_cast<const wchar_t*>(data));
    } else if (type == REG_DWORD && dataBytes == sizeof(DWORD)) {
      // A number stored as a number (COM, BAUD by another writer of this
      // key) reads as its decimal text, as in the INI file.
      DWORD number = 0;
      std::memcpy(&number, data, sizeof number);
      general_[Narrow(name)] = std::to_string(number);
    }
  }
  RegCloseKey(key);
}

bool SettingsStore::SaveRegistry() {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    error_ = "cannot open the registry key HKCU\\Software\\KELMORA\\ZQ37LINK";
    return false;
  }
  bool ok = true;
  // Every value goes out as REG_SZ; the write is evaluated before "&& ok", so one failure does not
  // stop the others.
  for (const auto& [name, value] : general_) {
    const std::wstring wide = Widen(value);
    // (size + 1) wchar_ts: the length passed includes the terminating NUL.
    ok = RegSetValueExW(key, Widen(name).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(wide.c_str()),
                        static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
         ok;
  }
  RegCloseKey(key);
  if (!ok) error_ = "cannot write the registry key HKCU\\Software\\KELMORA\\ZQ37LINK";
  return ok;
}
#endif

}  // namespace zq37
