// Outside programs run side by side: GPSBabel makes the GPX and the KML of a
// log from the same input, and each run keeps one processor busy, so two
// runs at once take about the time of one on a machine with two cores.
//
// Each program is waited for on a thread of its own that does nothing else;
// the caller's thread keeps the window served meanwhile. Every run is checked
// on its own: the results come back one per run, in the order given.
#pragma once

#include <cstddef>
#include <vector>

#include "link/program_run.h"
#include "link/ui.h"

namespace zq37 {

// Two at a time: the converters are busy with the processor alone, and a
// third would only share the two cores of a common machine.
inline constexpr size_t kConverterRunsAtOnce = 2;

// Runs the programs, at most `atOnce` at a time (1: one after the other),
// starting them in the order given. Their `whileWaiting` is not called (it
// would run off the caller's thread); the Ui is pumped instead.
std::vector<ProgramResult> RunProgramsSideBySide(const std::vector<ProgramRun>& runs, size_t atOnce,
                                                 Ui& ui);

}  // namespace zq37
