#include "link/port_description.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

// Where a port's facts come from (sysfs, /proc, the device node) is Linux's;
// elsewhere only the wording is built.
#if defined(__linux__)
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <windows.h>

#include "link/win32_serial_channel.h"  // Win32DevicePath
#include "link/win32_text.h"
#endif

namespace zq37 {

namespace {

namespace fs = std::filesystem;

// The first line of a small text file, without its line end; empty when it
// cannot be read.
std::string ReadLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (in) std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
    line.pop_back();
  }
  return line;
}

// Texts from a USB device are the device's own: a control character in one
// would garble the line, so it is shown as "?".
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return out;
}

#if defined(__linux__)

std::string ReadWholeFile(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The holder seen in the kernel's lock table, among the open files of the
// processes this user may look into, or in a UUCP lock file (LCK..ttyACM0,
// written by terminal programs of the old school).
std::optional<PortHolder> FindHolder(const fs::path& device, const struct stat& st,
                                     const std::string& procDir, bool* heldByUs) {
  const long self = static_cast<long>(getpid());
  std::optional<PortHolder> other;
  bool us = false;
  auto note = [&](long pid) {
    if (pid == self) {
      us = true;
    } else if (!other) {
      other = PortHolder{pid, pid > 0 ? ReadLine(fs::path(procDir) / std::to_string(pid) / "comm")
                                      : std::string()};
    }
  };

  if (const std::optional<long> pid =
          LockHolderPid(ReadWholeFile(fs::path(procDir) / "locks"), major(st.st_dev),
                        minor(st.st_dev), static_cast<unsigned long>(st.st_ino))) {
    note(*pid);
  }

  std::error_code ec;
  for (fs::directory_iterator p(procDir, ec), end; !ec && p != end; p.increment(ec)) {
    const std::string name = p->path().filename().string();
    if (!AllDigits(name)) continue;
    std::error_code fdError;
    for (fs::directory_iterator fd(p->path() / "fd", fdError), fdEnd; !fdError && fd != fdEnd;
         fd.increment(fdError)) {
      std::error_code linkError;
      if (fs::read_symlink(fd->path(), linkError) == device && !linkError) {
        note(std::stol(name));
        break;
      }
    }
  }

  for (const char* lockDir : {"/run/lock", "/var/lock"}) {
    const std::string text = ReadLine(fs::path(lockDir) / ("LCK.." + device.filename().string()));
    long pid = 0;
    if (std::sscanf(text.c_str(), "%ld", &pid) == 1 && pid > 0 &&
        fs::exists(fs::path(procDir) / std::to_string(pid))) {
      note(pid);
      break;
    }
  }
  *heldByUs = us;
  return other;
}

void ReadAccess(const std::string& path, const struct stat& st, PortFacts& f) {
  f.mayOpen = access(path.c_str(), R_OK | W_OK) == 0;
  f.isRoot = geteuid() == 0;
  f.mode = st.st_mode & 07777;
  f.userIsOwner = st.st_uid == geteuid();
  if (const passwd* owner = getpwuid(st.st_uid)) f.ownerName = owner->pw_name;
  if (f.ownerName.empty()) f.ownerName = "user " + std::to_string(st.st_uid);

  f.inGroupNow = getegid() == st.st_gid;
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) f.inGroupNow = f.inGroupNow || groups[i] == st.st_gid;
  }
  const passwd* me = getpwuid(getuid());
  const group* g = getgrgid(st.st_gid);
  f.groupName = g != nullptr ? g->gr_name : "group " + std::to_string(st.st_gid);
  if (me != nullptr) {
    f.groupListsUser = me->pw_gid == st.st_gid;
    for (char** member = g != nullptr ? g->gr_mem : nullptr; member && *member; ++member) {
      f.groupListsUser = f.groupListsUser || std::string(*member) == me->pw_name;
    }
  }
}

#endif

}  // namespace

std::optional<UsbIdentity> ReadUsbIdentity(const std::string& sysClassTty,
                                           const std::string& name) {
  std::error_code ec;
  fs::path dir = fs::canonical(fs::path(sysClassTty) / name / "device", ec);
  if (ec) return std::nullopt;
  // The tty's device is a USB interface (ttyACM) or a port below one
  // (ttyUSB); the USB device is the first folder above with an idVendor.
  for (; dir.has_relative_path(); dir = dir.parent_path()) {
    if (fs::exists(dir / "idVendor", ec)) {
      return UsbIdentity{ReadLine(dir / "idVendor"), ReadLine(dir / "idProduct"),
                         Printable(ReadLine(dir / "manufacturer")),
                         Printable(ReadLine(dir / "product")), Printable(ReadLine(dir / "serial"))};
    }
  }
  return std::nullopt;
}

std::optional<long> LockHolderPid(const std::string& procLocksText, unsigned devMajor,
                                  unsigned devMinor, unsigned long inode) {
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%lu", devMajor, devMinor, inode);
  std::istringstream lines(procLocksText);
  std::string line;
  while (std::getline(lines, line)) {
    // "1: FLOCK  ADVISORY  WRITE 812 00:05:1093 0 EOF"; a line with "->"
    // is a process waiting for that lock, not holding it.
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, file;
    if (!(fields >> number >> kind) || kind == "->") continue;
    if (!(fields >> mode >> access >> pid >> file) || file != wanted) continue;
    try {
      return std::stol(pid);  // -1 for a lock that belongs to no one process
    } catch (const std::exception&) {
      continue;
    }
  }
  return std::nullopt;
}

PortFacts InspectPort(const std::string& path, const std::string& sysClassTty,
                      const std::string& procDir) {
  PortFacts f;
  f.path = path;
#if defined(__linux__)
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return f;
  f.exists = true;
  f.isCharDevice = S_ISCHR(st.st_mode);
  std::error_code ec;
  const fs::path device = fs::canonical(path, ec);
  if (ec || !f.isCharDevice) return f;
  f.isPseudoTerminal = device.parent_path() == "/dev/pts";
  const std::string name = device.filename().string();
  f.inSysfs = fs::exists(fs::path(sysClassTty) / name / "device", ec);
  if (f.inSysfs) f.usb = ReadUsbIdentity(sysClassTty, name);
  ReadAccess(path, st, f);
  f.holder = FindHolder(device, st, procDir, &f.heldByUs);
#elif defined(_WIN32)
  (void)sysClassTty;
  (void)procDir;
  // Windows tells whether a port can be had only by opening it, and opening
  // it alone says whether another program holds it. It is closed at once,
  // before anything is sent.
  const HANDLE port = CreateFileW(Utf16FromUtf8(Win32DevicePath(path)).c_str(),
                                  GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
  const DWORD error = port == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return f;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
      f.holder = PortHolder{0, ""};
      break;
    default:
      break;
  }
  f.exists = true;
  f.isCharDevice = true;
  f.mayOpen = true;
#else
  (void)sysClassTty;
  (void)procDir;
#endif
  return f;
}

std::string DescribePort(const PortFacts& f) {
  std::string what;
  if (f.usb) {
    what = "USB " + f.usb->vendorId + ":" + f.usb->productId;
    if (!f.usb->manufacturer.empty()) what += " \"" + f.usb->manufacturer + "\"";
    if (!f.usb->product.empty()) what += " \"" + f.usb->product + "\"";
    if (!f.usb->serial.empty()) what += " serial \"" + f.usb->serial + "\"";
  } else if (f.isPseudoTerminal) {
    what = "pseudo-terminal";
  } else if (f.inSysfs) {
    what = "serial port, not USB";
  }

  std::string verdict;
  if (!f.exists) {
    verdict =
        "no such device: the watch is not plugged in or has another port; plug it in, "
        "or pick another port";
  } else if (!f.isCharDevice) {
    verdict = "not a serial port; pick the watch's port (such as /dev/ttyACM0)";
  } else if (!f.mayOpen) {
    const bool groupMayUse = (f.mode & 060) == 060;
    if (groupMayUse && f.groupListsUser) {
      verdict = "permission denied: you were added to the group " + f.groupName +
                " after this login began; log out and in again";
    } else if (groupMayUse) {
      verdict = "permission denied: you are not in the group " + f.groupName +
                " that owns it; run sudo usermod -aG " + f.groupName +
                " $USER, then log out and in again";
    } else {
      char mode[16];
      std::snprintf(mode, sizeof mode, "%04o", f.mode);
      verdict = std::string("permission denied: only ") + f.ownerName + " may use it (mode " +
                mode + "); a udev rule for the watch can give it to you";
    }
  } else if (f.holder) {
    const PortHolder& h = *f.holder;
    if (h.pid > 0) {
      verdict = "busy: held by " + (h.program.empty() ? "a program" : h.program) + " (process " +
                std::to_string(h.pid) + ")";
    } else {
      // Windows names no holder; a lock of no one process has pid -1.
      verdict = h.pid == 0 ? "busy: another program has it open"
                           : "busy: another program holds a lock on it";
    }
    verdict += "; close that program, or tell it to leave this port alone";
  } else if (f.heldByUs) {
    verdict = "open in this program";
  } else {
    verdict = "free: you may open it";
  }
  return f.path + ": " + (what.empty() ? "" : what + "; ") + verdict;
}

std::string DescribePort(const std::string& path) { return DescribePort(InspectPort(path)); }

}  // namespace zq37
