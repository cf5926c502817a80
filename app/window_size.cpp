// The window can grow beyond its designed size, which is also its smallest
// and its size at the first start. The point table of the "Browse" page and
// the message log take the new room (the table most of the height); every
// other control keeps its place, and the extra area stays beyond the right
// edge. The size is kept in the settings store beside the port.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <optional>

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
  // The extra area: children of the window itself, beside Panel1.
  for (QObject* child : children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w != nullptr && w != Panel1 && !w->isWindow()) Follow(w, growth, 1, 0, 0, 0);
  }
}

}  // namespace zq37
