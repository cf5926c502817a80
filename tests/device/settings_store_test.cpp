// The settings store: what it writes it reads back, files in the form earlier
// releases wrote are read, a damaged file gives the defaults and is left alone
// until a save, and the port values mean what the window and zq37 expect.
#include "device/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

#include "device/connection.h"
#include "device/port_settings.h"

namespace zq37 {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zq37-store-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  SettingsStore Loaded(const std::string& path) {
    SettingsStore store(path);
    store.Load();
    return store;
  }

  fs::path dir_;
};

TEST_F(SettingsStoreTest, WhatItWritesItReadsBackAndKeepsOtherSections) {
  const std::string path = Write("a.conf", "[General]\nCOM=7\nOLD=kept\n\n[Window]\nx=1\n");
  SettingsStore store = Loaded(path);
  store.SetValue("COM", "/dev/serial/by-id/usb-watch, \"1\"; x=y ");
  store.SetValue("MAPBASE", "@tile\tserver");
  ASSERT_TRUE(store.Save()) << store.error();

  const SettingsStore again = Loaded(path);
  EXPECT_EQ(again.Value("COM"), "/dev/serial/by-id/usb-watch, \"1\"; x=y ");
  EXPECT_EQ(again.Value("MAPBASE"), "@tile\tserver");
  EXPECT_EQ(again.Value("OLD"), "kept");
  EXPECT_NE(Read(path).find("[Window]\nx=1\n"), std::string::npos);
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SettingsStoreTest, EveryValueComesBackAsItWasSaved) {
  using namespace std::string_literals;
  // Each value alone in its file, so that no other character of it decides
  // the quoting.
  const std::string values[] = {
      "/tmp/watch,1",                       // a comma, and nothing else to quote
      "/home/kim/logs\t", "\t/data",        // white space at either end
      "\r\nx\n", " both ends ", "a;b", "x=y", "@tile", "@@", "\"", "\\",
      "\x01" "7", "\0" "a"s, "caf\xC3\xA9", "",
  };
  const std::string path = (dir_ / "values.conf").string();
  for (const std::string& value : values) {
    SettingsStore store(path);
    store.SetValue("V", value);
    ASSERT_TRUE(store.Save()) << store.error();
    EXPECT_EQ(Loaded(path).Value("V"), value) << Read(path);
  }
}

TEST_F(SettingsStoreTest, AnotherWritersValuesSurviveASaveOfOurs) {
  // Lines as another writer (or a hand) left them: what they read as, and
  // that a save of ours, which changes another value, writes them back as
  // they were.
  struct Case {
    const char* line;
    std::string value;
  };
  const Case cases[] = {
      {"COM=\"/tmp/watch,1\"", "/tmp/watch,1"},
      {"WorkDir=\"\\t/data\"", "\t/data"},
      {"WorkDir=/home/kim/logs\\t", "/home/kim/logs\t"},
      {"WorkDir=/data ; the old disk", "/data"},
      {"Recent=a.sbp, b.sbp", ""},  // a list, which is no single text
      {"Geometry=@ByteArray(abc)", "@ByteArray(abc)"},  // a typed value
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string path =
        Write("other" + std::to_string(n++), std::string("[General]\n") + c.line + "\n");
    SettingsStore store = Loaded(path);
    const std::string key = std::string(c.line).substr(0, std::string(c.line).find('='));
    EXPECT_EQ(store.Value(key), c.value);
    store.SetValue("BAUD", "460800");
    ASSERT_TRUE(store.Save()) << store.error();
    EXPECT_NE(Read(path).find(std::string("\n") + c.line + "\n"), std::string::npos) << Read(path);
    EXPECT_EQ(Loaded(path).Value(key), c.value);
  }
}

TEST_F(SettingsStoreTest, ReadsTheFormEarlierReleasesWrote) {
  // Quoting, escapes and the "@@" of a leading "@", as Qt writes them.
  const std::string path = Write("qt.conf",
                                 "[General]\r\n"
                                 "BAUD=460800\r\n"
                                 "COM=\"/dev/serial/by-id/usb-ZQ37, \\\"watch\\\"; port=1 \"\r\n"
                                 "MAPBASE=@@maps\\x41\r\n"
                                 "; a comment\r\n");
  const SettingsStore store = Loaded(path);
  EXPECT_FALSE(store.parseFailed());
  EXPECT_EQ(store.Value("COM"), "/dev/serial/by-id/usb-ZQ37, \"watch\"; port=1 ");
  EXPECT_EQ(LoadMapBaseAddress(store), "@mapsA");
  EXPECT_EQ(LoadPortSettings(store).baudIndex, 7);
}

TEST_F(SettingsStoreTest, ADamagedFileGivesTheDefaultsAndStaysUntilTheNextSave) {
  const std::string damaged = std::string("[General]\nCOM=5\n\x01\x02garbage\x00", 26);
  const std::string path = Write("bad.conf", damaged);
  SettingsStore store = Loaded(path);
  EXPECT_TRUE(store.parseFailed());
  EXPECT_FALSE(store.Value("COM").has_value());
  EXPECT_EQ(LoadPortSettings(store).comboText, "");
  EXPECT_EQ(LoadMapBaseAddress(store), "https://maps.google.com");
  EXPECT_EQ(Read(path), damaged);

  ConnectionState state;
  state.savedPortPath = "/dev/ttyACM0";
  state.savedBaudIndex = 7;
  ASSERT_TRUE(SavePortSettings(store, state));
  EXPECT_EQ(Read(path), "[General]\nBAUD=460800\nCOM=/dev/ttyACM0\n");
}

TEST_F(SettingsStoreTest, PortValues) {
  struct Case {
    const char* com;
    const char* baud;
    const char* comboText;
    int baudIndex;
  };
  const Case cases[] = {
      {nullptr, nullptr, "", 7},  // first start: defaults
      {"7", "460800", "COM7", 7},
      {"0", "1152", "", 5},  // hundreds of bps
      {"/dev/ttyACM0", "9600", "/dev/ttyACM0", 1},
      {"", "fast", "", 7},
      {"/dev/pts/3", "460800", "", 7},  // by now perhaps someone's terminal
      {"/tmp/zq37", "460800", "/tmp/zq37", 7},  // a link to a simulated watch keeps working
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string text = "[General]\n";
    if (c.com) text += std::string("COM=") + c.com + "\n";
    if (c.baud) text += std::string("BAUD=") + c.baud + "\n";
    const SavedPort saved = LoadPortSettings(Loaded(Write("case" + std::to_string(n++), text)));
    EXPECT_EQ(saved.comboText, c.comboText) << text;
    EXPECT_EQ(saved.baudIndex, c.baudIndex) << text;
  }

  const std::string path = (dir_ / "saved.conf").string();
  SettingsStore store(path);
  ConnectionState state;
  ASSERT_TRUE(SavePortSettings(store, state));  // no connection passed the sync
  EXPECT_FALSE(fs::exists(path));
  state.savedComNumber = 5;
  state.savedBaudIndex = 7;
  ASSERT_TRUE(SavePortSettings(store, state));
  EXPECT_EQ(LoadPortSettings(Loaded(path)).comboText, "COM5");
  state.savedComNumber = 0;
  state.savedPortPath = "/dev/pts/4";
  ASSERT_TRUE(SavePortSettings(store, state));
  EXPECT_EQ(LoadPortSettings(Loaded(path)).comboText, "COM5");  // the good port stays
  EXPECT_EQ(SelectedPortNumber("COM 12"), 12);
  EXPECT_EQ(SelectedPortNumber("/dev/ttyACM0"), 0);
}

TEST_F(SettingsStoreTest, WindowSizeValues) {
  struct Case {
    const char* width;
    const char* height;
    int expectedWidth;  // 0: no size, the window takes its designed one
    int expectedHeight;
  };
  const Case cases[] = {
      {nullptr, nullptr, 0, 0}, {"900", "700", 900, 700}, {" 900 ", "700", 900, 700},
      {"900", nullptr, 0, 0},   {"wide", "700", 0, 0},    {"0", "700", 0, 0},
      {"-900", "700", 0, 0},    {"900", "40000", 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string text = "[General]\nCOM=5\n";
    if (c.width) text += std::string("WIDTH=") + c.width + "\n";
    if (c.height) text += std::string("HEIGHT=") + c.height + "\n";
    const std::optional<WindowSize> size =
        LoadWindowSize(Loaded(Write("size" + std::to_string(n++), text)));
    EXPECT_EQ(size ? size->width : 0, c.expectedWidth) << text;
    EXPECT_EQ(size ? size->height : 0, c.expectedHeight) << text;
  }
}

#ifdef _WIN32
// The user's settings are in the registry. Settings already there (from a
// download by zq37.exe in the same wine prefix, or a real user's) are put
// aside for the test and brought back after it.
class UsersRegistryKey : public SettingsStoreTest {
 protected:
  static constexpr const wchar_t* kKey = L"Software\\KELMORA\\ZQ37LINK";
  static constexpr const wchar_t* kAside = L"Software\\KELMORA\\ZQ37LINK (put aside by a test)";
  void SetUp() override {
    SettingsStoreTest::SetUp();
    HKEY users;
    hadKey_ = RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &users) == ERROR_SUCCESS;
    if (hadKey_) {
      const bool putAside = CopyKey(users, kAside);
      RegCloseKey(users);
      if (!putAside) GTEST_SKIP() << "the user's settings could not be put aside";
      RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    }
    keyIsOurs_ = true;
  }
  void TearDown() override {
    if (keyIsOurs_) RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    HKEY aside;
    if (hadKey_ && RegOpenKeyExW(HKEY_CURRENT_USER, kAside, 0, KEY_READ, &aside) == ERROR_SUCCESS) {
      if (CopyKey(aside, kKey)) RegDeleteTreeW(HKEY_CURRENT_USER, kAside);
      RegCloseKey(aside);
    }
    SettingsStoreTest::TearDown();
  }
  static bool CopyKey(HKEY from, const wchar_t* to) {
    HKEY target;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, to, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target,
                        nullptr) != ERROR_SUCCESS) {
      return false;
    }
    const bool copied = RegCopyTreeW(from, nullptr, target) == ERROR_SUCCESS;
    RegCloseKey(target);
    return copied;
  }

  bool hadKey_ = false;
  bool keyIsOurs_ = false;
};

TEST_F(UsersRegistryKey, RoundTripsAndReadsNumbers) {
  const wchar_t* const keyPath = kKey;
  HKEY key;
  SettingsStore store = SettingsStore::ForCurrentUser();
  EXPECT_FALSE(store.Value("COM"));
  const std::string path = "C:\\Users\\B\xC3\xA4" "ck \"\xE5\x8C\x97\"\\port=1;x";
  store.SetValue("COM", path);
  store.SetValue("MAPBASE", "@tile\tserver");
  ASSERT_TRUE(store.Save()) << store.error();
  // A number stored as a number (as another writer of the key may) reads as
  // its decimal text.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_WRITE, &key), ERROR_SUCCESS);
  const DWORD baud = 460800;
  RegSetValueExW(key, L"BAUD", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&baud), sizeof baud);
  RegCloseKey(key);

  const SettingsStore again = SettingsStore::ForCurrentUser();
  EXPECT_EQ(again.Value("COM"), path);
  EXPECT_EQ(again.Value("MAPBASE"), "@tile\tserver");
  EXPECT_EQ(again.Value("BAUD"), "460800");
  EXPECT_EQ(LoadPortSettings(again).baudIndex, 7);
}
#else
TEST_F(SettingsStoreTest, TheUsersFileHonoursXdgConfigHome) {
  ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  SettingsStore store = SettingsStore::ForCurrentUser();
  EXPECT_EQ(store.path(), (dir_ / "KELMORA" / "ZQ37LINK.conf").string());
  store.SetValue("COM", "3");
  ASSERT_TRUE(store.Save()) << store.error();
  EXPECT_EQ(SettingsStore::ForCurrentUser().Value("COM"), "3");
  ::unsetenv("XDG_CONFIG_HOME");
}
#endif

}  // namespace
}  // namespace zq37
