#include "link/port_list.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zq37 {

char portNameTable[kMaxPortNames][kPortNameSize];

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlanks = " \t\n\v\f\r";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// tty0 .. tty63 are the text consoles of the screen, never a watch.
bool IsVirtualConsole(std::string_view name) {
  if (name.size() <= 3 || name.substr(0, 3) != "tty") return false;
  return std::all_of(name.begin() + 3, name.end(), IsDigit);
}

// The serial core makes a ttyS entry for every UART slot the driver reserves,
// hardware or not; a slot without a UART reports port type 0 (unknown).
bool IsEmptyUartSlot(const fs::path& entry) {
  std::ifstream in(entry / "type");
  int type = -1;
  return in && (in >> type) && type == 0;
}

// -1, 0 or 1 on names by natural order, case-insensitive.
int NaturalCompare(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Compare digit runs by value: without leading zeros the longer run is
      // the bigger number, and equal lengths compare digit by digit.
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
      const int c = a.substr(i, ei - i).compare(b.substr(j, ej - j));
      if (c != 0) return c < 0 ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    const unsigned char ca = static_cast<unsigned char>(Lower(a[i]));
    const unsigned char cb = static_cast<unsigned char>(Lower(b[j]));
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  const size_t ra = a.size() - i, rb = b.size() - j;
  if (ra != rb) return ra < rb ? -1 : 1;
  return 0;
}

}  // namespace

std::optional<std::vector<std::string>> ListSerialDevices(const std::string& sysClassTty,
                                                          const std::string& devDir) {
  std::error_code ec;
  fs::directory_iterator it(sysClassTty, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    const fs::path entry = it->path();
    const std::string name = entry.filename().string();
    if (IsVirtualConsole(name)) continue;
    // Only ttys backed by hardware (a USB port, a UART) have a device link;
    // ptys, consoles and the like have none.
    std::error_code linkError;
    if (fs::symlink_status(entry / "device", linkError).type() == fs::file_type::not_found ||
        linkError) {
      continue;
    }
    if (IsEmptyUartSlot(entry)) continue;
    found.push_back((fs::path(devDir) / name).string());
  }
  if (ec) return std::nullopt;
  std::sort(found.begin(), found.end(), NaturalLess);
  return found;
}

int StorePortNames(const std::vector<std::string>& names) {
  int count = 0;
  for (const std::string& name : names) {
    if (count == kMaxPortNames) break;
    // A name cut short would open some other device, or none.
    if (name.size() >= static_cast<size_t>(kPortNameSize)) continue;
    std::memcpy(portNameTable[count], name.c_str(), name.size() + 1);
    ++count;
  }
  return count;
}

int EnumSerialPorts() {
#if defined(__linux__)
  const std::optional<std::vector<std::string>> devices =
      ListSerialDevices("/sys/class/tty", "/dev");
  if (!devices) return -1;
  return StorePortNames(*devices);
#elif defined(_WIN32)
  const std::optional<std::vector<std::string>> ports =
      ListRegistrySerialPorts(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM");
  if (!ports) return -1;
  return StorePortNames(*ports);
#else
  // Systems without sysfs list their ports their own way (the registry's
  // SERIALCOMM map on Windows); until one is written here, the list is
  // unreadable and the user types the port's path.
  return -1;
#endif
}

std::optional<std::vector<std::string>> ScanPortNames() {
  const int n = EnumSerialPorts();
  if (n < 0) return std::nullopt;
  return std::vector<std::string>(portNameTable, portNameTable + n);
}

int ParsePortNumber(std::string_view text) {
  if (text.size() < 4) return 0;
  std::string_view rest = text.substr(3);
  const size_t start = rest.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return 0;
  rest.remove_prefix(start);
  int value = 0;
  for (char c : rest) {
    if (!IsDigit(c)) break;
    // A number no port can have still stays a number, not an overflow.
    if (value > (INT_MAX - (c - '0')) / 10) return INT_MAX;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string ComDisplayName(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "COM%3d", number);
  return text;
}

std::string PortDisplayName(const std::string& name) {
  if (name.size() < 4 || Lower(name[0]) != 'c' || Lower(name[1]) != 'o' ||
      Lower(name[2]) != 'm') {
    return name;
  }
  const size_t digits = name.find_first_not_of(kBlanks, 3);
  if (digits == std::string::npos ||
      !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(digits), name.end(), IsDigit)) {
    return name;
  }
  return ComDisplayName(ParsePortNumber(name));
}

bool NaturalLess(std::string_view a, std::string_view b) {
  const int c = NaturalCompare(a, b);
  // Names equal in natural order ("COM01" and "com1") still get a fixed order.
  return c != 0 ? c < 0 : a < b;
}

PortScanResult RefreshPortList(const PortScanInput& input) {
  PortScanResult result;
  if (!input.found) {
    result.items = input.previousScan;
    return result;
  }
  const std::vector<std::string>& found = *input.found;
  const std::vector<std::string>& current = input.currentItems;
  const bool mayAnnounce =
      !input.firstScan && !current.empty() && current.size() + 1 <= found.size();
  for (const std::string& name : found) {
    std::string display = PortDisplayName(name);
    if (mayAnnounce && std::find(current.begin(), current.end(), display) == current.end()) {
      result.newPortMessages.push_back("New device plugged in port " + display +
                                       "\rPlease check COM port again!");
    }
    result.items.push_back(std::move(display));
  }
  std::sort(result.items.begin(), result.items.end(), NaturalLess);
  return result;
}

}  // namespace zq37
