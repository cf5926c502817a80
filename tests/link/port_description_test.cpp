// What zq37 ports and the window's port tooltips say about a port: the USB
// identity read from a sysfs tree, the holder read from the lock table and
// the process table, and the one-line verdict with its remedy.
#include "link/port_description.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace zq37;

namespace {

// Creates any missing parent folders first; the temporary stream writes and closes within the
// statement.
void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// A small /sys/class/tty with a CDC-ACM watch, a USB serial adapter whose tty
// sits one folder below the interface, and a UART on the board.
struct FakeSysfs {
  // The tree is built under a fresh folder made by mkdtemp and is removed again by the destructor.
  FakeSysfs() {
    char pattern[] = "/tmp/zq37-sysfs-XXXXXX";
    root = mkdtemp(pattern);
    const fs::path usb = root / "devices/pci0/usb1/1-2";
    WriteFile(usb / "idVendor", "0483\n");
    WriteFile(usb / "idProduct", "5740\n");
    WriteFile(usb / "manufacturer", "KELMORA\n");
    WriteFile(usb / "product", "ZQ37\tGPS\n");  // a control character from the device
    WriteFile(usb / "serial", "000012345\n");
    // The watch's interface folder: ttyACM0's device link points here, one level below the folder
    // with the identity files.
    fs::create_directories(usb / "1-2:1.0");
    const fs::path adapter = root / "devices/pci0/usb1/1-3";
    WriteFile(adapter / "idVendor", "1a86\n");
    WriteFile(adapter / "idProduct", "7523\n");
    // The adapter's device link points at ttyUSB0 inside its interface folder, two levels below
    // idVendor and idProduct; there is no manufacturer, product or serial file.
    fs::create_directories(adapter / "1-3:1.0/ttyUSB0");
    // The board UART's link leads under platform, where no USB identity files lie.
    fs::create_directories(root / "devices/platform/serial8250/tty/ttyS0");

    const fs::path tty = root / "class/tty";
    for (const char* name : {"ttyACM0", "ttyUSB0", "ttyS0"}) fs::create_directories(tty / name);
    fs::create_directory_symlink(usb / "1-2:1.0", tty / "ttyACM0/device");
    fs::create_directory_symlink(adapter / "1-3:1.0/ttyUSB0", tty / "ttyUSB0/device");
    fs::create_directory_symlink(root / "devices/platform/serial8250", tty / "ttyS0/device");
  }
  ~FakeSysfs() { fs::remove_all(root); }
  std::string classTty() const { return (root / "class/tty").string(); }
  fs::path root;
};

// Trailing newlines are dropped and the tab is shown as '?'; a tty with no USB files above it, or
// with no entry at all, gives no identity.
TEST(PortDescription, ReadsTheUsbIdentityAboveTheTty) {
  FakeSysfs sys;
  const std::optional<UsbIdentity> watch = ReadUsbIdentity(sys.classTty(), "ttyACM0");
  ASSERT_TRUE(watch);
  EXPECT_EQ(watch->vendorId, "0483");
  EXPECT_EQ(watch->productId, "5740");
  EXPECT_EQ(watch->manufacturer, "KELMORA");
  EXPECT_EQ(watch->product, "ZQ37?GPS");
  EXPECT_EQ(watch->serial, "000012345");

  const std::optional<UsbIdentity> adapter = ReadUsbIdentity(sys.classTty(), "ttyUSB0");
  ASSERT_TRUE(adapter);
  EXPECT_EQ(adapter->vendorId + ":" + adapter->productId, "1a86:7523");
  EXPECT_EQ(adapter->manufacturer, "");  // the adapter names no maker

  EXPECT_FALSE(ReadUsbIdentity(sys.classTty(), "ttyS0"));
  EXPECT_FALSE(ReadUsbIdentity(sys.classTty(), "ttyACM9"));
}

// Lines follow the /proc/locks layout: the pid is in the fifth field, followed by
// major:minor:inode with the device numbers in hex. A line with -> is a process waiting for the
// lock, not its holder.
TEST(PortDescription, FindsTheHolderInTheLockTable) {
  const std::string locks =
      "1: POSIX  ADVISORY  WRITE 700 08:01:1093 0 EOF\n"
      "2: FLOCK  ADVISORY  WRITE 812 00:05:1093 0 EOF\n"
      "2: -> FLOCK  ADVISORY  WRITE 913 00:05:2000 0 EOF\n"
      "3: OFDLCK ADVISORY  WRITE -1 00:1a:77 0 EOF\n";
  EXPECT_EQ(LockHolderPid(locks, 0, 5, 1093), 812);  // not the lock on 08:01's inode 1093
  EXPECT_EQ(LockHolderPid(locks, 8, 1, 1093), 700);
  EXPECT_EQ(LockHolderPid(locks, 0, 5, 2000), std::nullopt);  // only waited for
  EXPECT_EQ(LockHolderPid(locks, 0, 0x1a, 77), -1);           // held, by no one process
  EXPECT_EQ(LockHolderPid("", 0, 5, 1093), std::nullopt);
}

// These are facts that DescribePort reports as free; each case below changes only what it needs.
PortFacts ReadyPort() {
  PortFacts f;
  f.path = "/dev/ttyACM0";
  f.exists = f.isCharDevice = f.inSysfs = f.mayOpen = true;
  f.usb = UsbIdentity{"0483", "5740", "KELMORA", "ZQ37", "000012345"};
  f.mode = 0660;
  f.ownerName = "root";
  f.groupName = "dialout";
  return f;
}

// A line names the path, then the USB identity, 'serial port, not USB' or 'pseudo-terminal', then
// the verdict and what to do. The permission cases show the verdict chosen by groupListsUser and
// by a mode without group access.
TEST(PortDescription, SaysWhetherThePortCanBeOpenedAndWhatToDoWhenNot) {
  struct Case {
    const char* name;
    void (*change)(PortFacts&);
    const char* line;
  };
  const Case cases[] = {
      {"free", [](PortFacts&) {},
       "/dev/ttyACM0: USB 0483:5740 \"KELMORA\" \"ZQ37\" serial \"000012345\"; free: you may "
       "open it"},
      {"gone",
       [](PortFacts& f) {
         // Resetting to default facts makes the path not exist.
         f = PortFacts{};
         f.path = "/dev/ttyACM0";
       },
       "/dev/ttyACM0: no such device: the watch is not plugged in or has another port; plug it "
       "in, or pick another port"},
      {"not_a_device",
       [](PortFacts& f) {
         f = PortFacts{};
         f.path = "/tmp/log.sbp";
         f.exists = true;
       },
       "/tmp/log.sbp: not a serial port; pick the watch's port (such as /dev/ttyACM0)"},
      {"not_in_group",
       [](PortFacts& f) {
         f.usb.reset();
         f.mayOpen = false;
       },
       "/dev/ttyACM0: serial port, not USB; permission denied: you are not in the group "
       "dialout that owns it; run sudo usermod -aG dialout $USER, then log out and in again"},
      {"added_to_group_since_login",
       [](PortFacts& f) {
         f.usb.reset();
         f.mayOpen = false;
         f.groupListsUser = true;
       },
       "/dev/ttyACM0: serial port, not USB; permission denied: you were added to the group "
       "dialout after this login began; log out and in again"},
      {"owner_only",
       [](PortFacts& f) {
         f.usb.reset();
         f.mayOpen = false;
         f.mode = 0600;
       },
       "/dev/ttyACM0: serial port, not USB; permission denied: only root may use it (mode "
       "0600); a udev rule for the watch can give it to you"},
      {"held_by_a_modem_manager",
       [](PortFacts& f) {
         // An empty serial is left out of the identity.
         f.usb->serial.clear();
         f.holder = PortHolder{812, "ModemManager"};
       },
       "/dev/ttyACM0: USB 0483:5740 \"KELMORA\" \"ZQ37\"; busy: held by ModemManager "
       "(process 812); close that program, or tell it to leave this port alone"},
      {"held_by_an_unknown_process",
       [](PortFacts& f) {
         f.usb.reset();
         // A holder with pid -1 names no process.
         f.holder = PortHolder{-1, ""};
       },
       "/dev/ttyACM0: serial port, not USB; busy: another program holds a lock on it; close "
       "that program, or tell it to leave this port alone"},
      {"open_here",
       [](PortFacts& f) {
         f.usb.reset();
         f.inSysfs = false;
         f.isPseudoTerminal = true;
         f.path = "/dev/pts/3";
         f.heldByUs = true;
       },
       "/dev/pts/3: pseudo-terminal; open in this program"},
  };
  for (const Case& c : cases) {
    PortFacts facts = ReadyPort();
    c.change(facts);
    EXPECT_EQ(DescribePort(facts), c.line) << c.name;
  }
}

// A pseudo-terminal stands in for the watch's port: free while only its
// master is open here, then held by another program that locks it.
TEST(PortDescription, InspectsARealPortAndSeesWhoHoldsIt) {
  // The master end stays open until the end; grantpt and unlockpt make the slave end at ptsname
  // openable.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string path = ptsname(master);

  // A pseudo-terminal is a character device outside sysfs, and nobody holds it yet.
  PortFacts facts = InspectPort(path);
  EXPECT_TRUE(facts.exists && facts.isCharDevice && facts.isPseudoTerminal) << path;
  EXPECT_FALSE(facts.inSysfs);
  EXPECT_TRUE(facts.mayOpen);
  EXPECT_FALSE(facts.holder);
  EXPECT_EQ(DescribePort(path), path + ": pseudo-terminal; free: you may open it");

  // The pipe lets the parent wait until the child has opened and locked the port.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Opens and locks the port as a terminal program does, then lives on as
    // "sleep" with the port still open and locked.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    // An exclusive non-blocking flock. On failure the child exits before writing, and the parent's
    // read then sees end of file instead of hanging, because the parent closed its own write end
    // first.
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) _exit(1);
    if (write(ready[1], "k", 1) != 1) _exit(1);
    // exec keeps the open descriptor, so the lock outlives the switch to sleep.
    execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(1);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  // The child's name becomes "sleep" once exec has run.
  for (int i = 0; i < 200; ++i) {
    // Up to 200 tries, 10 ms apart, give about two seconds for the process table to show the new
    // name.
    facts = InspectPort(path);
    if (facts.holder && facts.holder->program == "sleep") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The child is killed and reaped before the asserts, so a failing check leaves no process
  // behind.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(master);

  ASSERT_TRUE(facts.holder);
  EXPECT_EQ(facts.holder->pid, child);
  EXPECT_EQ(facts.holder->program, "sleep");
  EXPECT_FALSE(facts.heldByUs);
}

// A missing path does not exist, and a regular file exists but is no character device.
TEST(PortDescription, InspectsPathsThatAreNoPort) {
  EXPECT_FALSE(InspectPort("/nonexistent/ttyZQ9").exists);
  const PortFacts file = InspectPort("/proc/self/status");
  EXPECT_TRUE(file.exists);
  EXPECT_FALSE(file.isCharDevice);
}

}  // namespace
