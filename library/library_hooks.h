// What a download and a clear do with the library, the same in the window
// and in zq37: a downloaded log is added with its sessions, and a clear first
// looks whether the watch's log was downloaded to this computer.
#pragma once

#include <string>

#include "library/library_open.h"
#include "link/ui.h"

namespace zq37::library {

// Opens the library named by `option` (else $ZQ37_LIBRARY, else the usual
// place), telling the user when a damaged one was moved aside, or why it
// could not be opened.
bool OpenLibraryForUser(Ui& ui, const std::string& option, OpenedLibrary& opened,
                        OpenCheck check = OpenCheck::kFull);

// Adds the log just saved, with the log area the download read it from. One
// memo line says what became of it; a failure says how to add it later. The
// download itself stays a success either way.
void AddDownloadToLibrary(Ui& ui, const std::string& savedFile, const std::string& option);

// "Log Clear" after the library's check (see clear_check.h); a library that
// cannot be opened is said in one line and the usual question follows.
// Returns a kClear code.
int ClearAfterLibraryCheck(Ui& ui, bool quick, const std::string& option);

}  // namespace zq37::library
