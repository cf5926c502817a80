// The serial ports that exist, and the list the user picks the watch's port from.
//
// EnumSerialPorts fills portNameTable with the system's serial ports. The
// window rescans at start-up, on a timer and when the drop-down opens; each
// scan goes through RefreshPortList, which says what the drop-down shows next
// and which newly plugged ports to announce. Ports named COMn are shown as
// "COM%3d" so that plain text order is port-number order; ports named by a
// device path (/dev/ttyACM0) are shown as they are, in natural order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zq37 {

inline constexpr int kMaxPortNames = 256;
inline constexpr int kPortNameSize = 64;  // bytes per entry, NUL included

// The names found by the last EnumSerialPorts, NUL-terminated.
extern char portNameTable[kMaxPortNames][kPortNameSize];

// Fills portNameTable from the system's list of serial ports. Returns the
// number of names stored, or -1 when the system's list cannot be read.
int EnumSerialPorts();

// The serial devices under a sysfs tty class directory (entries with a
// `device` link, plain virtual consoles left out), as paths in devDir, in
// natural order. Empty list: none found; nullopt: the directory is unreadable.
std::optional<std::vector<std::string>> ListSerialDevices(const std::string& sysClassTty,
                                                          const std::string& devDir);

#ifdef _WIN32
// The port names (the values' data, e.g. COM3) under a registry key such as
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, in natural order;
// values that are no text are skipped. nullopt when the key cannot be opened.
// root is an HKEY.
std::optional<std::vector<std::string>> ListRegistrySerialPorts(void* root,
                                                                 const std::wstring& subKey);
#endif

// Copies names into portNameTable in order. Names of more than 63 characters
// are skipped, and at most kMaxPortNames are kept. Returns the count stored.
int StorePortNames(const std::vector<std::string>& names);

// EnumSerialPorts, then the stored names as a list; nullopt when unreadable.
std::optional<std::vector<std::string>> ScanPortNames();

// The decimal number after a port name's first three characters ("COM12" ->
// 12): leading blanks skipped, digits up to the first other character. 0 when
// there is none or the text is shorter than four characters.
int ParsePortNumber(std::string_view text);
// "COM%3d": COM3 -> "COM  3", COM12 -> "COM 12".
std::string ComDisplayName(int number);
// COMn names in the "COM%3d" form; any other name (a device path) unchanged.
std::string PortDisplayName(const std::string& name);
// Case-insensitive order in which digit runs compare by value: ttyUSB2 before
// ttyUSB10, "COM  4" before "COM 12".
bool NaturalLess(std::string_view a, std::string_view b);

struct PortScanInput {
  std::vector<std::string> currentItems;  // what the drop-down lists now
  // The port names just found, in the system's order; nullopt when the
  // system's list could not be read.
  std::optional<std::vector<std::string>> found;
  std::vector<std::string> previousScan;  // the result of the last scan
  bool firstScan = true;                  // no scan has finished yet this run
};

struct PortScanResult {
  // The new drop-down items, which are also the scan list to keep for the
  // next call. The drop-down keeps its current text when they are applied.
  std::vector<std::string> items;
  // One message box text per newly plugged port, in the order found.
  std::vector<std::string> newPortMessages;
};

// One rescan. A port is announced when it is not among the current items,
// this is not the first scan, the drop-down is not empty, and more ports are
// found than the drop-down lists: a port that only takes the place of one
// that went away is not news. When the list is unreadable the previous scan
// is shown again.
PortScanResult RefreshPortList(const PortScanInput& input);

}  // namespace zq37
