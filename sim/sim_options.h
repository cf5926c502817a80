// The command line of zq37-sim, parsed into a watch configuration. Parsing
// prints nothing: errors come back as text for the program to show.
#pragma once

#include <string>
#include <vector>

#include "sim/watch_model.h"

namespace zq37::sim {

struct SimOptions {
  WatchConfig config;
  std::string linkPath;  // symbolic link to the slave, or empty
  bool help = false;
  bool version = false;
};

// The defaults of the program: the demonstration watch (DemoWatchConfig),
// but with no pacing, since a pseudo-terminal has no line rate of its own.
SimOptions DefaultSimOptions();

// Parses args (without the program name) over the defaults. Returns "" when
// they are good, otherwise a one-line reason.
std::string ParseSimOptions(const std::vector<std::string>& args, SimOptions& out);

std::string SimUsage();

// versionsText with its third field (the GPS version) replaced.
std::string WithGpsVersion(const std::string& versionsText, const std::string& gpsVersion);

}  // namespace zq37::sim
