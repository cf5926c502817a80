/*
 * Runs a list of programs on worker threads, at most atOnce at a time, while the calling thread
 * polls them and pumps the window every 20 ms. Each worker writes into its own slot of a results
 * vector sized up front, so results keep the input order. A finished worker is joined by the
 * polling loop before another run takes its place.
 */
#include "export/side_by_side_runs.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace zq37 {

namespace {

// How often the window is served while programs run.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);

// Held through unique_ptr, so the pointer a worker keeps stays valid as the waiters vector grows.
struct Waiter {
  std::thread thread;
  std::atomic<bool> done{false};
};

}  // namespace

std::vector<ProgramResult> RunProgramsSideBySide(const std::vector<ProgramRun>& runs, size_t atOnce,
                                                 Ui& ui) {
  if (atOnce == 0) atOnce = 1;
  std::vector<ProgramResult> results(runs.size());
  std::vector<std::unique_ptr<Waiter>> waiters;
  size_t finished = 0;
  while (finished < runs.size()) {
    size_t running = 0;
    for (const std::unique_ptr<Waiter>& waiter : waiters) {
      // After its join a thread is no longer joinable, so each finished run is counted once.
      if (!waiter->thread.joinable()) continue;
      if (waiter->done) {
        waiter->thread.join();
        ++finished;
      } else {
        ++running;
      }
    }
    // Starts runs in input order. With 3 runs and atOnce 2, runs 0 and 1 start in the first pass,
    // and run 2 starts only after a later pass joins one of them.
    while (running < atOnce && waiters.size() < runs.size()) {
      const size_t index = waiters.size();
      auto waiter = std::make_unique<Waiter>();
      ProgramRun run = runs[index];
      run.whileWaiting = nullptr;
      Waiter* self = waiter.get();
      ProgramResult* result = &results[index];
      waiter->thread = std::thread([run = std::move(run), self, result] {
        *result = RunProgram(run);
        self->done = true;
      });
      waiters.push_back(std::move(waiter));
      ++running;
    }
    // Checked before pumping, so the last join returns at once without a final 20 ms wait.
    if (finished == runs.size()) break;
    ui.PumpMessages();
    std::this_thread::sleep_for(kPumpInterval);
  }
  return results;
}

}  // namespace zq37
