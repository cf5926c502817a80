// The window can grow beyond its designed size, which is also its smallest
// and its size at the first start. The point table of the "Browse" page and
// the message log take the new room (the table most of the height); the
// "Connection" and "Common Commands" groups stretch with the width: their
// lists grow and their buttons keep to the right edge. The other pages keep
// their designed layout, centred in their new room. At the designed size
// every control is where it was designed. The extra area stays beyond the
// right edge. The size is kept in the settings store beside the port.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <optional>
#include <vector>

#include "app/zqtest_main.h"
#include "device/port_settings.h"

namespace zq37 {

namespace {

// The share of the extra height that goes to the pages (the Browse table);
// the message log takes the rest.
constexpr double kPageShareOfHeight = 0.75;
constexpr const char* kDesignedGeometry = "designedGeometry";

// A control's place as it was built, before any growth.
QRect Designed(QWidget* w) {
  const QVariant kept = w->property(kDesignedGeometry);
  if (kept.isValid()) return kept.toRect();
  w->setProperty(kDesignedGeometry, w->geometry());
  return w->geometry();
}

// Moves and grows a control by shares of the window's growth.
void Follow(QWidget* w, QSize growth, double moveX, double moveY, double growW, double growH) {
  const QRect at = Designed(w);
  w->setGeometry(at.x() + static_cast<int>(growth.width() * moveX),
                 at.y() + static_cast<int>(growth.height() * moveY),
                 at.width() + static_cast<int>(growth.width() * growW),
                 at.height() + static_cast<int>(growth.height() * growH));
}

// The share of a top group's extra width its lists take.
constexpr double kListShareOfWidth = 0.5;

// The controls of a container (not the windows it owns).
std::vector<QWidget*> ControlsIn(QWidget* container) {
  std::vector<QWidget*> controls;
  for (QObject* child : container->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w != nullptr && !w->isWindow()) controls.push_back(w);
  }
  return controls;
}

// A top group grown by `growth`: what stands in its right half keeps to
// the right edge, the lists on its left grow, the rest stays.
void StretchGroup(QWidget* group, QSize growth) {
  const int middle = Designed(group).width() / 2;
  for (QWidget* w : ControlsIn(group)) {
    if (Designed(w).center().x() > middle) {
      Follow(w, growth, 1, 0, 0, 0);
    } else if (qobject_cast<QComboBox*>(w) != nullptr) {
      Follow(w, growth, 0, 0, kListShareOfWidth, 0);
    } else {
      Follow(w, growth, 0, 0, 0, 0);
    }
  }
}

}  // namespace

void TForm1::RestoreWindowSize() {
  setMinimumSize(size());
  if (const std::optional<WindowSize> saved = LoadWindowSize(settings_)) {
    resize(std::max(saved->width, width()), std::max(saved->height, height()));
  }
  sizeAtStart_ = size();
}

void TForm1::SaveWindowSizeIfChanged() {
  // A maximised window keeps the size it returns to.
  const QSize now = isMaximized() || isFullScreen() ? normalGeometry().size() : size();
  if (now == sizeAtStart_ || !now.isValid()) return;
  SaveWindowSize(settings_, WindowSize{now.width(), now.height()});
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize growth = (size() - minimumSize()).expandedTo(QSize(0, 0));
  const double page = kPageShareOfHeight;
  Follow(Panel1, growth, 0, 0, 1, 1);
  Follow(PageControl, growth, 0, 0, 1, page);
  Follow(StringGrid1, growth, 0, 0, 1, page);
  Follow(Edit_StringGrid, growth, 0, page, 0, 0);
  Follow(Memo_MP, growth, 0, page, 1, 1 - page);
  for (QWidget* group : {GroupBox_Port, Common_Command}) {
    Follow(group, growth, 0, 0, 1, 0);
    StretchGroup(group, QSize(growth.width(), 0));
  }
  // The pages grow as the tab area does; the Browse page's table already
  // takes its room.
  const QSize pageGrowth(growth.width(), static_cast<int>(growth.height() * page));
  for (QWidget* sheet : {TabSheet_sno, TabSheet_logdata}) {
    for (QWidget* w : ControlsIn(sheet)) Follow(w, pageGrowth, 0.5, 0.5, 0, 0);
  }
  // The extra area: children of the window itself, beside Panel1.
  for (QObject* child : children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w != nullptr && w != Panel1 && !w->isWindow()) Follow(w, growth, 1, 0, 0, 0);
  }
}

}  // namespace zq37
