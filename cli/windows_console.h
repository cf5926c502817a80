// zq37 writes UTF-8. A Windows console shows it as such only when its output
// code page is UTF-8: this sets that for the run and gives the console its
// own setting back at exit. Does nothing elsewhere, or when the output is not
// a console.
#pragma once

namespace zq37::cli {

void UseUtf8Console();

}  // namespace zq37::cli
