// Enter in the window. Connect is the window's default button, so Enter
// works it from most places, as in a dialog. Two places keep their Enter:
// an open drop-down list, where Enter only picks the item (the list takes the
// key itself and it never reaches the window), and the user-name box, where
// Enter writes the name with its "Update" button: taking Enter there for
// Disconnect would throw away what the user just typed.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/zqtest_main.h"

namespace zq37 {

void TForm1::keyPressEvent(QKeyEvent* event) {
  // Only the keys no control took arrive here.
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(event);
    return;
  }
  QPushButton* target =
      focusWidget() == Edit_username ? Button_update_username_bin : BitBtn_connect;
  if (target->isEnabled() && target->isVisible()) target->click();
  event->accept();
}

}  // namespace zq37
