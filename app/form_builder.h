// Builds the Qt widgets of the form's description (form/form_controls.h):
// each entry becomes its widget, placed in the widget built for its parent,
// with its caption, place, hint, state and text style.
#pragma once

#include <QWidget>
#include <map>
#include <string>
#include <string_view>

#include "form/form_controls.h"

namespace zq37 {

class FormBuilder {
 public:
  // clientArea: the widget the entries without a parent lie in.
  explicit FormBuilder(QWidget* clientArea) { built_[""] = clientArea; }

  // The widget of the entry of that name, built now. Its parent must have
  // been built first.
  template <class Widget>
  Widget* Make(std::string_view name) {
    return static_cast<Widget*>(Build(FormControlNamed(name)));
  }
  // For entries no member holds (captions of other controls, frames).
  void MakeUnnamed(std::string_view name) { Build(FormControlNamed(name)); }

 private:
  QWidget* Build(const FormControl& control);
  QWidget* Create(const FormControl& control, QWidget* parent);

  std::map<std::string, QWidget*, std::less<>> built_;
};

}  // namespace zq37
