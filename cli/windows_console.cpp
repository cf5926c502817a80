/*
 * Switches a Windows console's output code page to UTF-8 and restores the earlier page at exit;
 * elsewhere this does nothing.
 */
#include "cli/windows_console.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#endif

namespace zq37::cli {

#ifdef _WIN32
namespace {
UINT savedOutputCodePage = 0;
}  // namespace

void UseUtf8Console() {
  savedOutputCodePage = GetConsoleOutputCP();  // 0: no console
  if (savedOutputCodePage == 0 || savedOutputCodePage == CP_UTF8) return;
  // The exit hook is registered only after a successful switch.
  if (!SetConsoleOutputCP(CP_UTF8)) return;
  std::atexit([] { SetConsoleOutputCP(savedOutputCodePage); });
}
#else
void UseUtf8Console() {}
#endif

}  // namespace zq37::cli
