// The command ids of the Win32 window's controls: the entry's index in the
// form's description plus kFirstControlId, so that a program that drives the
// window (its test) finds a control by the name the description gives it.
#pragma once

#include <string_view>

#include "form/form_controls.h"

namespace zq37 {

inline constexpr int kFirstControlId = 1000;

inline int ControlId(std::string_view name) {
  return kFirstControlId + static_cast<int>(FormControlIndex(name));
}

}  // namespace zq37
