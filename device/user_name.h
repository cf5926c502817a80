// Writing the watch's user name and serial number. Both go out as message 5
// with a sub-code, and the watch echoes what it stored:
//
//   5: 03h, name in 16 bytes, NUL-padded   -> 131: the stored name
//   5: 02h, u32 serial number (LE)          -> 130: the stored number (LE)
//
// A value counts as written only when the echo matches it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zq37 {

inline constexpr size_t kMaxUserNameChars = 15;
inline constexpr uint32_t kMaxSerialNumber = 999999999;

// text without any occurrence of c.
std::string StripChar(std::string_view text, char c);

// Results of the two writes.
enum IdentityWriteResult {
  kIdentityWritten = 0,
  kIdentityNoPort = 1,     // shown in a message box; nothing sent
  kIdentityBadInput = 2,   // shown in a message box; nothing sent
  kIdentityNoAnswer = 3,   // logged; nothing changed
  kIdentityNotStored = 4,  // the echo differs from what was sent
};

// What is wrong with a blank-free name, as the message box says it; empty
// when the watch can store it.
std::string UserNameProblem(std::string_view name);

// Writes the name typed in boxText without its blanks. strippedText gets
// that blank-free text whenever the port is open, for the box to show it.
// The name must be 1 to 15 printable ASCII characters: the watch's field
// holds bytes, and a character that takes several bytes would be stored as
// something the user never saw.
int WriteUserName(std::string_view boxText, std::string& strippedText);

// Writes the number typed in boxText (blanks left out, at most nine
// digits); strippedText gets the blank-free text. On success *stored is the
// number the watch echoed.
int WriteSerialNumber(std::string_view boxText, std::string& strippedText, uint32_t& stored);

}  // namespace zq37
