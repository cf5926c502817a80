// What a user needs to pick the watch's port: one line per port saying what
// is behind it (the USB maker, product and serial number from sysfs) and
// whether this user may open it now, and if not, why and what to do.
//
// Gathering the facts (InspectPort) reads the system without touching the
// port: opening a tty raises its modem lines, which resets some devices, so
// a holder is looked for in the kernel's lock table, in the open files of the
// processes this user may see, and in UUCP lock files. Judging and wording
// them (DescribePort) is a pure function, the same for zq37 ports and the
// tooltips of the window's port list.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zq37 {

// The USB device a tty belongs to, as sysfs tells it; empty texts where the
// device does not say.
struct UsbIdentity {
  std::string vendorId;      // idVendor, four hex digits, e.g. "0483"
  std::string productId;     // idProduct
  std::string manufacturer;  // the maker's text
  std::string product;       // the product's text
  std::string serial;        // the serial number's text
};

// A process that holds the port.
struct PortHolder {
  long pid = 0;
  std::string program;  // its name (/proc/PID/comm), or empty
};

struct PortFacts {
  std::string path;  // as given: /dev/ttyACM0, or a link to a tty
  bool exists = false;
  bool isCharDevice = false;
  bool isPseudoTerminal = false;
  bool inSysfs = false;            // the kernel lists it as a serial device
  std::optional<UsbIdentity> usb;  // when it sits on a USB device

  // Access: whether this process may read and write the device now (the
  // kernel's answer, ACLs included), and what explains a refusal.
  bool mayOpen = false;
  bool isRoot = false;
  unsigned mode = 0;  // permission bits of the device node
  bool userIsOwner = false;
  std::string ownerName;        // the owning user's name
  std::string groupName;        // the owning group's name ("dialout")
  bool inGroupNow = false;      // this login has that group
  bool groupListsUser = false;  // the group names this user (takes effect at the next login)

  std::optional<PortHolder> holder;  // a process holding it, when one can be seen
  bool heldByUs = false;             // that process is this program
};

// Reads the facts about one port from the running system. sysClassTty and
// procDir are /sys/class/tty and /proc outside of tests.
PortFacts InspectPort(const std::string& path, const std::string& sysClassTty = "/sys/class/tty",
                      const std::string& procDir = "/proc");

// The USB identity of the tty named name (ttyACM0) under sysClassTty: the
// first USB device above its `device` link. nullopt for a tty not on USB.
std::optional<UsbIdentity> ReadUsbIdentity(const std::string& sysClassTty, const std::string& name);

// The holder of the file with this device and inode in the kernel's lock
// table (the text of /proc/locks). nullopt when no lock names it.
std::optional<long> LockHolderPid(const std::string& procLocksText, unsigned devMajor,
                                  unsigned devMinor, unsigned long inode);

// One line: the path, what is behind it, and whether it can be opened, with
// the reason and the remedy when not.
std::string DescribePort(const PortFacts& facts);

// InspectPort then DescribePort.
std::string DescribePort(const std::string& path);

}  // namespace zq37
