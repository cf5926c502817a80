/*
 * Runs one command's watch connection through the program's shared state: Start points the global
 * platform at this session's Ui and clock and picks the port (a simulated watch's pseudo-terminal,
 * the given path, or the saved one), Connect lazily starts, clears the global connection and runs
 * ConnectToggle, and Disconnect runs the same toggle to end it. The destructor undoes all three in
 * reverse order.
 */
#include "cli/watch_session.h"

#include "cli/commands.h"
#include "device/device_settings.h"
#include "device/port_settings.h"
#include "link/com_port.h"
#include "link/platform.h"

namespace zq37::cli {

namespace {

// What a command shows of the connection: its log lines only. The settings
// are read as the window reads them.
class CommandLineView final : public ConnectionView {
 public:
  // Runs once inside QueryDeviceInfo, while extendedConfig is still 0 from the reset in Connect,
  // and again once a firmware version containing 'G' sets it to 1.
  void ReadSettings() override { ReadDeviceSettings(connection.extendedConfig == 1); }
  void SetProposedFileName(const std::string& path) override { proposedFileName = path; }
  std::string proposedFileName;
};

#ifdef _WIN32
constexpr const char* kPortExample = "COM3";
#else
constexpr const char* kPortExample = "/dev/ttyACM0";
#endif

}  // namespace

WatchSession::WatchSession(Ui& ui, std::string portPath, bool simulate)
    : ui_(ui), portPath_(std::move(portPath)), simulate_(simulate) {}

WatchSession::~WatchSession() {
  // Disconnect comes first, while the simulated watch can still answer the goodbye; the platform
  // is reset last because it points at ui_ and clock_, which die with the session.
  if (connection.linkConnected == 1) Disconnect();
  if (simulatedWatch_) simulatedWatch_->Stop();
  UseDefaultPlatform();
}

bool WatchSession::Start() {
  platform = Platform{&ui_, &clock_, &OpenSystemSerialChannel};
  if (simulate_) {
    simulatedWatch_ = std::make_unique<sim::PtyWatchServer>(sim::DemoWatchConfig());
    portPath_ = simulatedWatch_->Start();
    // An empty path means the pseudo-terminal could not be opened.
    if (portPath_.empty() || !simulatedWatch_->RunInBackground()) {
      error_ = "Cannot start the simulated watch: " + simulatedWatch_->Error();
      return false;
    }
  } else if (portPath_.empty()) {
    portPath_ = LoadPortSettings(SettingsStore::ForCurrentUser()).comboText;
    if (portPath_.empty()) {
      error_ = std::string("No watch has been connected yet: give --port PATH (e.g. ") +
               kPortExample + ") or --simulate.";
      return false;
    }
  }
  started_ = true;
  return true;
}

bool WatchSession::Connect() {
  if (!started_ && !Start()) {
    ui_.ShowMessage(error_);
    return false;
  }
  // Wiped so that nothing from a previous connection, such as a saved port number or user name,
  // passes for this one.
  connection = ConnectionState{};
  ConnectRequest request;
  request.portText = portPath_;
  request.workingDirectory = CurrentDirectory();
  CommandLineView view;
  ConnectToggle(request, view);
  proposedFileName_ = view.proposedFileName;
  // The simulated watch's port is gone with the command: keep only real ones.
  if (!simulate_ && (connection.savedComNumber != 0 || !connection.savedPortPath.empty())) {
    SettingsStore settings = SettingsStore::ForCurrentUser();
    SavePortSettings(settings, connection);
  }
  return connection.linkConnected == 1;
}

void WatchSession::Disconnect() {
  // Checked before the toggle closes the port and is latched, so WatchWentAway stays true
  // afterwards.
  if (WatchGone()) wentAway_ = true;
  CommandLineView view;
  // ConnectToggle on an unconnected state would start a new connect.
  if (connection.linkConnected == 1) ConnectToggle(ConnectRequest{}, view);
}

}  // namespace zq37::cli
