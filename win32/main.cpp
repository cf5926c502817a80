// zq37util.exe: the utility's window on Windows. It talks to the watch
// through the COM port API and keeps its settings in the registry, as
// zq37.exe does.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include "device/settings_store.h"
#include "link/clock.h"
#include "link/platform.h"
#include "win32/main_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  // Positions are scaled to the screen's resolution by the window itself;
  // the manifest says so as well, for systems that read it first.
  SetProcessDPIAware();
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
                   ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);

  zq37::SettingsStore settings = zq37::SettingsStore::ForCurrentUser();
  zq37::MainWindow window(settings);
  zq37::SteadyClock clock;
  zq37::platform = zq37::Platform{&window, &clock, &zq37::OpenSystemSerialChannel};
  if (!window.Create(instance, show)) {
    MessageBoxW(nullptr, L"The window could not be made. Restart Windows and try again.",
                L"ZQ37 Utility", MB_OK | MB_ICONERROR);
    return 1;
  }
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (window.TranslateForWindow(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  zq37::UseDefaultPlatform();
  return static_cast<int>(msg.wParam);
}
