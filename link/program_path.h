// Finding a program that comes with the utility (the KML naming helper):
// first beside the running program, where an installation puts it, then,
// by its bare name, on PATH as RunProgram looks programs up.
#pragma once

#include <string>

namespace zq37 {

// The folder that holds the running program; empty when the system does not say.
std::string RunningProgramFolder();

// The path of `name` beside the running program when it is there (with
// ".exe" on Windows), else the bare name.
std::string FindCompanionProgram(const std::string& name);

}  // namespace zq37
