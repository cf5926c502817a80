/*
 * Turns entries of the form's description into Qt widgets. Build finds the widget already made for
 * the entry's parent name, Create picks the widget class by kind and fills in its caption, items
 * or picture, and Build then applies place, hint, enabled state, style and visibility before
 * recording the widget under the entry's name. That record in built_ is how later entries find
 * their parent, so a parent entry must always be built before its children.
 */
#include "app/form_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <stdexcept>

#include "app/artwork.h"
#include "app/drop_down_combo_box.h"

namespace zq37 {

namespace {

// Captions and hints in the description are std::string; the widgets take them through
// QString::fromStdString.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// Applies the description's text style on top of whatever Create set up for the widget.
void ApplyStyle(QWidget* w, const TextStyle& style) {
  if (style.greyGround) w->setStyleSheet("QLineEdit { background: #d4d0c8; }");
  if (style.bold) {
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
  }
  // The colour is for a usable control only: a disabled one greys out as
  // every other does, so that it never looks clickable.
  if (style.colour) {
    // The colour goes in as six hex digits, padded with zeros: a colour of 255 becomes "0000ff".
    w->setStyleSheet(
        QString("*:enabled { color: #%1; }").arg(*style.colour, 6, 16, QChar('0')));
  }
}

}  // namespace

QWidget* FormBuilder::Create(const FormControl& c, QWidget* parent) {
  switch (c.kind) {
    case ControlKind::kPanel: {
      auto* frame = new QFrame(parent);
      frame->setFrameShape(QFrame::StyledPanel);
      return frame;
    }
    case ControlKind::kGroup:
      return new QGroupBox(Text(c.caption), parent);
    case ControlKind::kTabs:
      return new QTabWidget(parent);
    // A page is added as a tab of its parent, so the parent entry must be a tab widget; any other
    // parent means the description is inconsistent, and building stops with an exception.
    case ControlKind::kPage: {
      auto* tabs = qobject_cast<QTabWidget*>(parent);
      if (tabs == nullptr) throw std::logic_error(c.name + " is a page outside a page control");
      auto* page = new QWidget;
      tabs->addTab(page, Text(c.caption));
      return page;
    }
    case ControlKind::kLabel:
      return new QLabel(Text(c.caption), parent);
    // The picture is drawn from the entry's artwork name at the entry's own width and height, so
    // it fills its label without rescaling.
    case ControlKind::kImage: {
      auto* image = new QLabel(parent);
      image->setPixmap(
          RenderArtwork(Text(":/artwork/" + c.artwork + ".svg"), QSize(c.at.width, c.at.height)));
      return image;
    }
    case ControlKind::kButton: {
      auto* b = new QPushButton(Text(c.caption), parent);
      // Autodefault is off, so focus never makes the button the one Enter clicks; the window
      // decides what Enter does.
      b->setAutoDefault(false);
      return b;
    }
    case ControlKind::kCheck: {
      auto* check = new QCheckBox(Text(c.caption), parent);
      check->setChecked(c.checked);
      return check;
    }
    case ControlKind::kEdit:
      return new QLineEdit(Text(c.caption), parent);
    case ControlKind::kReadOnlyEdit: {
      auto* e = new QLineEdit(Text(c.caption), parent);
      e->setReadOnly(true);
      return e;
    }
    case ControlKind::kCombo:
    // The editable kind becomes a DropDownComboBox, so its onDropDown hook can refresh the list
    // before the list opens. Its caption is written as the edit text after the items are added, so
    // that text replaces the selected item's text.
    case ControlKind::kEditableCombo: {
      QComboBox* box =
          c.kind == ControlKind::kCombo ? new QComboBox(parent) : new DropDownComboBox(parent);
      for (const std::string& item : c.items) box->addItem(Text(item));
      // selectedItem is applied only when there are items to select.
      if (!c.items.empty()) box->setCurrentIndex(c.selectedItem);
      if (c.kind == ControlKind::kEditableCombo) {
        box->setEditable(true);
        box->setEditText(Text(c.caption));
      }
      return box;
    }
    case ControlKind::kMemo:
      return new QPlainTextEdit(parent);
    case ControlKind::kGauge: {
      auto* gauge = new QProgressBar(parent);
      gauge->setRange(0, 100);
      gauge->setValue(0);
      gauge->setAlignment(Qt::AlignCenter);
      gauge->setStyleSheet(
          "QProgressBar { background: red; color: white; border: 1px solid #404040; }"
          "QProgressBar::chunk { background: navy; }");
      return gauge;
    }
    case ControlKind::kTable:
      return new QTableView(parent);
  }
  // Reached only for a kind value that none of the cases above names.
  throw std::logic_error("unknown kind of control " + c.name);
}

QWidget* FormBuilder::Build(const FormControl& c) {
  // Entries with no parent name find the client area, which the constructor stores under the empty
  // name.
  const auto parent = built_.find(c.parent);
  if (parent == built_.end()) throw std::logic_error(c.name + " is built before its parent");
  QWidget* w = Create(c, parent->second);
  // The tab widget lays out its pages itself, so a page is never given a place of its own.
  if (c.kind != ControlKind::kPage) w->setGeometry(c.at.x, c.at.y, c.at.width, c.at.height);
  if (!c.hint.empty()) w->setToolTip(Text(c.hint));
  if (!c.enabled) w->setEnabled(false);
  ApplyStyle(w, c.style);
  // Pages are likewise never hidden here; the tab widget shows and hides them as tabs change.
  if (!c.visible && c.kind != ControlKind::kPage) w->hide();
  // A second entry with the same name replaces the first as the parent later entries find.
  built_[c.name] = w;
  return w;
}

}  // namespace zq37
