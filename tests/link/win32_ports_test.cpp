// Windows' side of the port list and the COM port: the registry's port values
// read whole and in natural order, odd values skipped without ending the list;
// a port that cannot be used says why in the owner's words.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/port_list.h"
#include "link/win32_serial_channel.h"

namespace zq37 {
namespace {

// A key of the tests' own, laid out as HARDWARE\DEVICEMAP\SERIALCOMM is.
class RegistryPortList : public testing::Test {
 protected:
  static constexpr const wchar_t* kKey = L"Software\\zq37-tests\\SERIALCOMM";
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key_,
                              nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\zq37-tests");
  }
  // `bytes` may leave the closing NUL out, as some drivers do.
  void Set(const wchar_t* name, const std::wstring& text, size_t bytes, DWORD type = REG_SZ) {
    RegSetValueExW(key_, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(bytes));
  }
  void Set(const wchar_t* name, const std::wstring& text) {
    Set(name, text, (text.size() + 1) * sizeof(wchar_t));
  }

  HKEY key_ = nullptr;
};

TEST_F(RegistryPortList, NamesInNaturalOrderOddValuesSkipped) {
  Set(L"\\Device\\Serial1", L"COM10");
  Set(L"\\Device\\Serial0", L"COM2");
  Set(L"\\Device\\VCP0", std::wstring(kPortNameSize + 8, L'X'));  // too long for a name
  Set(L"\\Device\\USBSER000", L"COM7", 4 * sizeof(wchar_t));       // no closing NUL
  const DWORD number = 3;
  RegSetValueExW(key_, L"\\Device\\Odd", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                 sizeof number);
  Set(L"\\Device\\Serial2", L"COM1");

  const auto ports = ListRegistrySerialPorts(HKEY_CURRENT_USER, kKey);
  ASSERT_TRUE(ports);
  EXPECT_EQ(*ports, (std::vector<std::string>{"COM1", "COM2", "COM7", "COM10"}));
  EXPECT_FALSE(ListRegistrySerialPorts(HKEY_CURRENT_USER, L"Software\\zq37-tests\\none"));
}

TEST(Win32SerialChannel, APortThatCannotBeUsedSaysWhy) {
  EXPECT_EQ(Win32DevicePath("COM12"), "\\\\.\\COM12");
  EXPECT_EQ(Win32DevicePath("\\\\.\\COM3"), "\\\\.\\COM3");
  struct Case {
    const char* port;
    const char* settings;
    const char* says;  // the start of the reason
  };
  for (const Case& c : {
           Case{"COM77", "460800,N,8,1", "No such port COM77: the watch is not plugged in"},
           Case{"NUL", "460800,N,8,1", "NUL is not a serial port"},
           // the settings text is judged before the port is looked for
           Case{"COM77", "460800,Q,8,1", "The port settings \"460800,Q,8,1\" have parity"},
       }) {
    std::string why;
    EXPECT_EQ(OpenWin32SerialChannel(c.port, c.settings, &why), nullptr) << c.port;
    EXPECT_EQ(why.rfind(c.says, 0), 0u) << why;
  }
}

}  // namespace
}  // namespace zq37
