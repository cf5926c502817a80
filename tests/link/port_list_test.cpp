/*
 * Checks how serial ports are named, merged into the drop-down and listed. ParsePortNumber and
 * PortDisplayName turn COMn names into numbers and padded display names. RefreshPortList combines
 * the current drop-down, a fresh scan and the previous scan into sorted items and messages about
 * newly plugged ports. Off Windows, ListSerialDevices walks a temporary tree shaped like
 * /sys/class/tty, and StorePortNames copies the names into the fixed portNameTable.
 */
#include "link/port_list.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace zq37 {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// The number after COM is padded to three places in the display name, and a lowercase prefix is
// accepted. A name with other characters after the digits keeps its text but yields the leading
// number, and an overflowing number is held at 2147483647.
TEST(PortNameTest, NumbersAndDisplayNames) {
  struct Row {
    const char* name;
    int number;
    const char* display;
  };
  const Row rows[] = {
      {"COM3", 3, "COM  3"},
      {"COM12", 12, "COM 12"},
      {"COM999", 999, "COM999"},
      {"COM1000", 1000, "COM1000"},
      {"com5", 5, "COM  5"},
      {"COM  4", 4, "COM  4"},       // already a display name
      {"COM12abc", 12, "COM12abc"},  // not a COMn name: shown as it is
      {"CNCA0", 0, "CNCA0"},
      {"COM", 0, "COM"},
      {"COMx", 0, "COMx"},
      {"/dev/ttyACM0", 0, "/dev/ttyACM0"},
      {"COM99999999999", 2147483647, "COM2147483647"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParsePortNumber(row.name), row.number);
    EXPECT_EQ(PortDisplayName(row.name), row.display);
  }
}

// Items are display names in number order; the /dev names come in the order of their trailing
// numbers 0, 1, 2 and 10, and an empty scan gives no items.
TEST(RefreshPortListTest, SortsPortsInNumberOrder) {
  struct Row {
    Names found, items;
  };
  const Row rows[] = {
      {{"COM3", "COM12", "COM4"}, {"COM  3", "COM  4", "COM 12"}},
      {{"/dev/ttyUSB10", "/dev/ttyACM1", "/dev/ttyUSB2", "/dev/ttyacm0"},
       {"/dev/ttyacm0", "/dev/ttyACM1", "/dev/ttyUSB2", "/dev/ttyUSB10"}},
      {{}, {}},
  };
  for (const Row& row : rows) {
    // The arguments are the drop-down items, the scan, the previous scan and whether this is the
    // first scan.
    const PortScanResult r = RefreshPortList({{"COM  1"}, row.found, {"COM  1"}, false});
    EXPECT_EQ(r.items, row.items);
  }
}

// A message goes out for each port new to a non-empty drop-down, only when the scan has more ports
// than the drop-down and this is not the first scan. A port that replaces another is not
// announced. Each message is two lines joined by a carriage return and uses the display name.
TEST(RefreshPortListTest, AnnouncesNewlyPluggedPorts) {
  const std::string port7 = "New device plugged in port COM  7\rPlease check COM port again!";
  struct Row {
    const char* why;
    Names current, found;
    bool firstScan;
    Names messages;
  };
  const Row rows[] = {
      {"port 7 added to two", {"COM  3", "COM  4"}, {"COM3", "COM4", "COM7"}, false, {port7}},
      {"first scan", {"COM  3", "COM  4"}, {"COM3", "COM4", "COM7"}, true, {}},
      {"empty drop-down", {}, {"COM3", "COM4", "COM7"}, false, {}},
      {"port 7 replaced port 4", {"COM  3", "COM  4"}, {"COM3", "COM7"}, false, {}},
      {"nothing new", {"COM  3", "COM  4"}, {"COM4", "COM3"}, false, {}},
      {"two added to one",
       {"COM  3"},
       {"COM7", "COM3", "COM12"},
       false,
       {port7, "New device plugged in port COM 12\rPlease check COM port again!"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const PortScanResult r = RefreshPortList({row.current, row.found, row.current, row.firstScan});
    EXPECT_EQ(r.newPortMessages, row.messages);
  }
}

TEST(RefreshPortListTest, UnreadableListKeepsThePreviousScan) {
  const Names previous = {"COM  3", "COM 12"};
  // With no readable scan (nullopt), the previous scan's items are kept and nothing is announced.
  const PortScanResult r = RefreshPortList({{"COM  3"}, std::nullopt, previous, false});
  EXPECT_EQ(r.items, previous);
  EXPECT_TRUE(r.newPortMessages.empty());
}

#ifndef _WIN32  // sysfs: the port list of Linux
// A stand-in for /sys/class/tty and /dev in a temporary folder.
class FakeSysfsTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the X's; List reads the tty entries from the class folder and uses /dev as
  // the device folder prefix.
  void SetUp() override {
    char dir[] = "/tmp/zq37-sysfs-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    fs::create_directory(root_ / "class");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // A tty entry; hardware-backed ones get a device link, a UART slot its type.
  void AddTty(const std::string& name, bool device, const char* uartType = nullptr) {
    // The device link only has to exist, so it points back at the root; the type file holds the
    // UART type as text.
    const fs::path entry = root_ / "class" / name;
    fs::create_directory(entry);
    if (device) fs::create_directory_symlink(root_, entry / "device");
    if (uartType != nullptr) std::ofstream(entry / "type") << uartType << "\n";
  }

  std::optional<Names> List() { return ListSerialDevices((root_ / "class").string(), "/dev"); }

  fs::path root_;
};

// Only entries with a device link count, minus a ttyS slot whose type is 0 and the tty1 console; a
// missing class folder gives nullopt.
TEST_F(FakeSysfsTest, ListsHardwareTtysOnly) {
  AddTty("ttyUSB10", true);
  AddTty("ttyACM0", true);
  AddTty("ttyUSB2", true);
  AddTty("ttyS0", true, "4");  // a UART that is there
  AddTty("ttyS1", true, "0");  // a reserved slot without one
  AddTty("tty1", true);        // a text console
  AddTty("ptmx", false);
  AddTty("console", false);
  EXPECT_EQ(List(), (Names{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB2", "/dev/ttyUSB10"}));

  EXPECT_EQ(ListSerialDevices((root_ / "missing").string(), "/dev"), std::nullopt);
}

// ListSerialDevices returns all 301 names, while StorePortNames keeps ttyUSB0 to ttyUSB255 and
// leaves out the name too long for an entry.
TEST_F(FakeSysfsTest, TableKeepsAtMost256NamesThatFit) {
  for (int i = 0; i < 300; ++i) AddTty("ttyUSB" + std::to_string(i), true);
  const std::string longName = "ttyLONG" + std::string(60, 'x');  // "/dev/" + 67 > 63
  AddTty(longName, true);
  const std::optional<Names> found = List();
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 301u);
  // Junk first: only names StorePortNames wrote are NUL-terminated.
  std::memset(portNameTable, 'z', sizeof portNameTable);

  ASSERT_EQ(StorePortNames(*found), kMaxPortNames);
  EXPECT_STREQ(portNameTable[0], "/dev/ttyUSB0");
  EXPECT_STREQ(portNameTable[kMaxPortNames - 1], "/dev/ttyUSB255");
  for (const auto& entry : portNameTable) {
    ASSERT_NE(std::memchr(entry, '\0', kPortNameSize), nullptr);
    EXPECT_EQ(std::strstr(entry, "LONG"), nullptr);
  }
}
#endif

}  // namespace
}  // namespace zq37
