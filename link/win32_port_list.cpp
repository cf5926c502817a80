// The serial ports Windows knows of: one value per port under a registry key
// (HARDWARE\DEVICEMAP\SERIALCOMM), the port's name in the value's data.
#include <windows.h>

#include <algorithm>

#include "link/port_list.h"
#include "link/win32_text.h"

namespace zq37 {

std::optional<std::vector<std::string>> ListRegistrySerialPorts(void* root,
                                                                 const std::wstring& subKey) {
  HKEY key;
  if (RegOpenKeyExW(static_cast<HKEY>(root), subKey.c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<std::string> ports;
  for (DWORD index = 0;; ++index) {
    // Value names are driver device names (\Device\USBSER000); port names
    // are short. A value that does not fit is not a port name we could use,
    // and is skipped rather than ending the list.
    wchar_t name[256];
    DWORD nameChars = 256;
    wchar_t data[kPortNameSize + 1];
    DWORD dataBytes = kPortNameSize * sizeof(wchar_t);
    DWORD type = 0;
    const LONG result = RegEnumValueW(key, index, name, &nameChars, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data), &dataBytes);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS || type != REG_SZ) continue;
    // Registry text need not end in a NUL.
    std::wstring_view port(data, dataBytes / sizeof(wchar_t));
    while (!port.empty() && port.back() == L'\0') port.remove_suffix(1);
    if (!port.empty()) ports.push_back(Utf8FromUtf16(port));
  }
  RegCloseKey(key);
  std::sort(ports.begin(), ports.end(), NaturalLess);
  return ports;
}

}  // namespace zq37
