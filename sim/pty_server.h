// Serves a simulated watch on a pseudo-terminal in real time, so that a
// program talks to it through its ordinary serial code: open the slave path
// like any serial device.
//
//   PtyWatchServer server(config);
//   std::string path = server.Start("/tmp/zq37");   // "" on failure, see Error()
//   server.RunInBackground();                       // or Run() on this thread
//   ...
//   server.Stop();
//
// Answer bytes go out when the model says they are due (steady clock); while
// nothing is due and nothing arrives the server sleeps in poll(). Answers that
// fall due while no program has the slave open are lost, as with a watch
// whose port nobody reads, and bytes a previous program left behind are
// thrown away when the next one opens the port. The vanish fault closes the
// master side: the program sees a hang-up, as when the cable is pulled. The
// master stays open a moment (200 ms, or until the program writes again) so
// that the last answer before the unplug still reaches the program.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/watch_model.h"

namespace zq37::sim {

enum class ServeEnd {
  Stopped,   // Stop or RequestStop was called
  Vanished,  // the vanish fault unplugged the watch
  Failed,    // not started, or the pseudo-terminal failed; see Error()
};

class PtyWatchServer {
 public:
  explicit PtyWatchServer(WatchConfig config);
  ~PtyWatchServer();  // stops serving
  PtyWatchServer(const PtyWatchServer&) = delete;
  PtyWatchServer& operator=(const PtyWatchServer&) = delete;

  // Opens the pseudo-terminal, makes its line raw and returns the slave's
  // path. With linkPath, a symbolic link of that name points at the slave (an
  // old symbolic link there is replaced; any other file is left alone and
  // Start fails). Returns "" on failure.
  std::string Start(const std::string& linkPath = {});
  // Serves on the calling thread until stopped or the watch vanishes.
  ServeEnd Run();
  // Serves on a thread of its own; false when Start has not succeeded or a
  // serving thread already runs.
  bool RunInBackground();
  // Asks Run to return. Safe to call from a signal handler.
  void RequestStop();
  // Ends serving, waits for the serving thread, closes the pseudo-terminal
  // and removes the symbolic link. Safe to call more than once.
  void Stop();

  const std::string& SlavePath() const { return slavePath_; }
  const std::string& Error() const { return error_; }
  bool Vanished() const { return vanished_; }
  // Every request frame received so far (a copy; safe while serving).
  std::vector<std::vector<uint8_t>> Requests() const;

 private:
  uint64_t NowUs() const;
  void CloseMaster();
  void RemoveLink();
  std::string Fail(const std::string& what);  // records the error, returns ""

  WatchModel model_;
  mutable std::mutex modelMutex_;
  int master_ = -1;
  int inotify_ = -1;
  int wake_[2] = {-1, -1};
  std::string slavePath_;
  std::string linkPath_;
  std::string error_;
  std::thread thread_;
  std::atomic<bool> vanished_{false};
  uint64_t startNs_ = 0;
};

}  // namespace zq37::sim
