// A settings value from anywhere. Whatever the store writes for a value reads
// back as that value and is one line of text; a value as another writer (or
// a hand) left it reads the same after one load and save as before.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/settings_store.h"
#include "fuzz/fuzz_input.h"

namespace zq37::fuzz {
namespace {

// A line the store's reader takes as text: no control bytes but the tab.
bool IsOneLineOfText(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 && c != '\t') return false;
  }
  return true;
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  using zq37::fuzz::Check;
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::string written = EscapeIniValue(text);
  Check(zq37::fuzz::IsOneLineOfText(written), "a written value is one line of text");
  Check(UnescapeIniValue(written) == text, "a written value reads back as itself");

  // The same bytes as the text after "KEY=" in a file: parse, write, parse.
  if (zq37::fuzz::IsOneLineOfText(text)) {
    const std::string once = UnescapeIniValue(text);
    Check(UnescapeIniValue(EscapeIniValue(once)) == once, "parse, write, parse is stable");
  }
  return 0;
}
