// zq37 username NAME: write the watch's user name as the settings page's
// "Update" does (blanks left out, 1 to 15 characters) and check the echo.
#include "cli/commands.h"
#include "device/user_name.h"

namespace zq37::cli {

int RunUserName(WatchSession& session, const std::string& name) {
  // A name the watch cannot store is refused before the watch is woken.
  if (const std::string problem = UserNameProblem(StripChar(name, ' ')); !problem.empty()) {
    return UsageError(problem);
  }
  if (!session.Connect()) return 1;
  std::string stripped;
  const int result = WriteUserName(name, stripped);
  if (result == kIdentityWritten) connection.deviceUserName = stripped;
  session.Disconnect();
  return result == kIdentityWritten ? 0 : 1;
}

}  // namespace zq37::cli
