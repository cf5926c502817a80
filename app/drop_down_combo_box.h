// A combo box that says when its list is about to open, so the list can be
// brought up to date first.
#pragma once

#include <QComboBox>
#include <functional>

namespace zq37 {

class DropDownComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> onDropDown;

  void showPopup() override {
    if (onDropDown) onDropDown();
    QComboBox::showPopup();
  }
};

}  // namespace zq37
