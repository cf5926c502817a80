// Writing a whole file without ever leaving half of it under its name: the
// bytes go to a temporary file in the same folder, are flushed to the disk,
// and only then take the final name. A failure leaves an older file as it was.
#pragma once

#include <string>
#include <string_view>

namespace zq37 {

// True when path now holds exactly bytes. On failure *why (may be null) gets
// the reason in plain words, and no temporary file is left behind.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* why);

}  // namespace zq37
