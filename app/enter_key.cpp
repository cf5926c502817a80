// Enter in the window. Connect is the window's default button, so Enter
// works it as in a dialog, but only where nothing else takes the key: a
// text box or a list with the focus keeps its Enter. Taking Enter there
// for Disconnect would throw away what the user just typed or picked. A
// text box with a job of its own does that job: the user-name box writes
// the name ("Update"), the serial-number box writes the number, and the
// file box of "File Selection" loads the file it names. Other text boxes
// and the lists do nothing with Enter (an open drop-down list takes the key
// itself to pick its item; it never reaches the window).
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/zqtest_main.h"

namespace zq37 {

namespace {

// Controls that take what the user types or picks.
bool TakesInput(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) != nullptr ||
         qobject_cast<const QComboBox*>(w) != nullptr ||
         qobject_cast<const QAbstractItemView*>(w) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

void ClickIfUsable(QPushButton* button) {
  if (button->isEnabled() && button->isVisible()) button->click();
}

}  // namespace

void TForm1::keyPressEvent(QKeyEvent* event) {
  // Only the keys no control took arrive here.
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  QWidget* focus = focusWidget();
  if (focus == Edit_username) {
    ClickIfUsable(Button_update_username_bin);
  } else if (focus == MaskEdit_sno) {
    ClickIfUsable(BitBtn_update_sno);
  } else if (focus == Edit_Filename) {
    // Loading fills the point table, which a running download fills too.
    if (Load_SBP->isEnabled() && !Edit_Filename->text().trimmed().isEmpty()) {
      LoadSbpIntoTable(Edit_Filename->text().trimmed());
    }
  } else if (focus == nullptr || !TakesInput(focus)) {
    ClickIfUsable(BitBtn_connect);
  }
}

}  // namespace zq37
