/*
 * Builds and drives one Win32 window per entry of the form description, keeping each entry, its
 * handle and its command id together in made_ so that every accessor finds a control by name or
 * handle. The constructor makes the controls in description order, which must list the tab control
 * before any page and each page before the controls on it, because MakeControl needs tabs_ for the
 * page's tab and ParentOf looks up the page window by name. Places come from the designed
 * rectangle scaled by dpi_ and then grown, and Grow reapplies them when the client area changes.
 * Pages forward their children's messages to the main window, which calls back into ColourControl
 * and Draw.
 */
#include "win32/form_window.h"

#include <commctrl.h>

#include <stdexcept>

#include "form/form_growth.h"
#include "link/win32_text.h"
#include "win32/control_ids.h"
#include "win32/logo.h"

namespace zq37 {

namespace {

constexpr const wchar_t* kPageClass = L"ZQ37FormPage";
// The window's grey, which read-only boxes show as their ground.
constexpr COLORREF kGreyGround = RGB(0xd4, 0xd0, 0xc8);
// A drop-down list's height when open, beyond its closed box.
constexpr int kDropDownHeight = 200;

// Splits a 0xRRGGBB value into GDI's COLORREF: 0x123456 gives RGB(0x12, 0x34, 0x56).
COLORREF Colour(uint32_t rgb) { return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

// A page hands what its controls say to the main window, which handles it.
LRESULT CALLBACK PageProc(HWND page, UINT message, WPARAM w, LPARAM l) {
  // A control reports to its parent, which for a control on a page is the page window; forwarding
  // lets the main window handle every control wherever it sits, and the reply, such as a brush for
  // WM_CTLCOLOR*, goes back to the control.
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
      return SendMessageW(GetParent(page), message, w, l);
    default:
      return DefWindowProcW(page, message, w, l);
  }
}

struct WindowKind {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

// Chooses the window class and styles for each kind: coloured buttons and the image are
// owner-drawn so that Draw paints them, and the table is a virtual list view whose rows the owner
// supplies through the forwarded WM_NOTIFY.
WindowKind KindOf(const FormControl& c) {
  const DWORD tab = WS_TABSTOP;
  switch (c.kind) {
    case ControlKind::kPanel:
      return {L"STATIC", SS_ETCHEDFRAME, 0};
    case ControlKind::kGroup:
      return {L"BUTTON", BS_GROUPBOX, 0};
    case ControlKind::kTabs:
      // WS_CLIPSIBLINGS keeps the tab control and the pages laid over it from painting across each
      // other; WS_EX_CONTROLPARENT on pages lets the Tab key move into a page's controls.
      return {WC_TABCONTROLW, WS_CLIPSIBLINGS | tab, 0};
    case ControlKind::kPage:
      return {kPageClass, WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT};
    case ControlKind::kLabel:
      return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::kImage:
      return {L"STATIC", SS_OWNERDRAW | SS_NOTIFY, 0};
    case ControlKind::kButton:
      return {L"BUTTON", (c.style.colour ? BS_OWNERDRAW : BS_PUSHBUTTON) | tab, 0};
    case ControlKind::kCheck:
      return {L"BUTTON", BS_AUTOCHECKBOX | tab, 0};
    case ControlKind::kEdit:
      return {L"EDIT", ES_AUTOHSCROLL | tab, WS_EX_CLIENTEDGE};
    case ControlKind::kReadOnlyEdit:
      return {L"EDIT", ES_AUTOHSCROLL | ES_READONLY | tab, WS_EX_CLIENTEDGE};
    case ControlKind::kCombo:
      return {L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | tab, 0};
    case ControlKind::kEditableCombo:
      return {L"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | tab, 0};
    case ControlKind::kMemo:
      return {L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | tab,
              WS_EX_CLIENTEDGE};
    case ControlKind::kGauge:
      return {PROGRESS_CLASSW, PBS_SMOOTH, 0};
    case ControlKind::kTable:
      return {WC_LISTVIEWW, LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | tab,
              WS_EX_CLIENTEDGE};
  }
  // Reached only for a kind value outside the enumerators handled above.
  throw std::logic_error("unknown kind of control " + c.name);
}

bool IsCombo(const FormControl& c) {
  return c.kind == ControlKind::kCombo || c.kind == ControlKind::kEditableCombo;
}

}  // namespace

bool RegisterPageClass(HINSTANCE instance) {
  WNDCLASSW page{};
  page.lpfnWndProc = PageProc;
  page.hInstance = instance;
  page.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The system convention of colour index plus one gives pages the button-face ground of the main
  // window.
  page.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  page.lpszClassName = kPageClass;
  return RegisterClassW(&page) != 0;
}

FormWindow::FormWindow(HWND window, HINSTANCE instance) : window_(window), instance_(instance) {
  // The screen's vertical resolution drives Scale: at 144 dpi, Scale(20) is MulDiv(20, 144, 96) =
  // 30.
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // The system's message font, already at the screen's resolution.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  LOGFONTW bold = metrics.lfMessageFont;
  bold.lfWeight = FW_BOLD;
  boldFont_ = CreateFontIndirectW(&bold);
  greyGround_ = CreateSolidBrush(kGreyGround);
  // One tooltip owned by the main window serves every control's hint.
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                             nullptr, instance_, nullptr);
  const std::vector<FormControl>& form = FormControls();
  for (size_t i = 0; i < form.size(); ++i) {
    // The id is the entry's index plus kFirstControlId, the same rule as ControlId, so NameOfId
    // can index made_ directly.
    const int id = kFirstControlId + static_cast<int>(i);
    made_.push_back(Made{&form[i], MakeControl(form[i], id), id});
  }
  // Pages were made before the tab control had all its tabs, so they are only placed over its
  // display area now; then the selected tab's page is shown.
  PlacePages();
  ShowChosenPage();
}

// Only the GDI objects are released here; the control windows go with their parent window.
FormWindow::~FormWindow() {
  DeleteObject(font_);
  DeleteObject(boldFont_);
  DeleteObject(greyGround_);
}

void FormWindow::PlacePages() {
  // Over the tab control's display area, in the main window.
  RECT display{};
  GetClientRect(tabs_, &display);
  // FALSE turns the tab control's whole rectangle into its display area below the tabs; the two
  // corners are then mapped into the main window, the pages' parent.
  TabCtrl_AdjustRect(tabs_, FALSE, &display);
  MapWindowPoints(tabs_, window_, reinterpret_cast<POINT*>(&display), 2);
  for (HWND page : pages_) {
    SetWindowPos(page, HWND_TOP, display.left, display.top, display.right - display.left,
                 display.bottom - display.top, 0);
  }
}

HWND FormWindow::ParentOf(const FormControl& c) const {
  const std::string& page = PageOf(c);
  // Pages and controls of the top area, with no page named, are children of the main window; the
  // rest belong to their page, which must already exist or operator[] throws.
  if (c.kind == ControlKind::kPage || page.empty()) return window_;
  return (*this)[page];
}

RECT FormWindow::PlaceOf(const FormControl& c, int extraWidth, int extraHeight) const {
  const FormRect designed = PlaceOnPage(c);
  // Designed values are scaled first and then grown, so growth is in screen pixels.
  const FormRect at = GrownPlace(c,
                                 {Scale(designed.x), Scale(designed.y), Scale(designed.width),
                                  Scale(designed.height)},
                                 extraWidth, extraHeight);
  // A combo box's window height covers its open list: a 21 px box at 96 dpi becomes a 221 px
  // window.
  const int height = IsCombo(c) ? at.height + Scale(kDropDownHeight) : at.height;
  return RECT{at.x, at.y, at.x + at.width, at.y + height};
}

void FormWindow::Grow(int extraWidth, int extraHeight) {
  for (const Made& m : made_) {
    // Pages are placed over the tab control's display area (PlacePages).
    if (m.control->kind == ControlKind::kPage) continue;
    const RECT r = PlaceOf(*m.control, extraWidth, extraHeight);
    // SWP_NOCOPYBITS stops stale pixels from being moved with the control; the redraw below
    // repaints everything.
    SetWindowPos(m.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
  // The tab control may have moved or resized, so the pages follow it.
  PlacePages();
  // Group frames and the gaps between controls are drawn by their parents.
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

HWND FormWindow::MakeControl(const FormControl& c, int id) {
  const WindowKind kind = KindOf(c);
  // Pages are placed once the tab control has its tabs (PlacePages).
  const RECT r = PlaceOf(c, 0, 0);
  const FormRect at{r.left, r.top, r.right - r.left, r.bottom - r.top};
  const bool combo = IsCombo(c);
  const int height = at.height;
  DWORD style = WS_CHILD | kind.style;
  // Pages start hidden; ShowChosenPage shows the one whose tab is selected.
  if (c.visible && c.kind != ControlKind::kPage) style |= WS_VISIBLE;
  if (!c.enabled) style |= WS_DISABLED;
  // A combo box's caption is not its window text at creation; an editable combo receives it after
  // its items are added.
  const std::wstring caption = Utf16FromUtf8(combo ? "" : c.caption);
  HWND hwnd = CreateWindowExW(
      kind.exStyle, kind.className, caption.c_str(), style, at.x, at.y, at.width, height,
      ParentOf(c), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (hwnd == nullptr) throw std::runtime_error("cannot make the control " + c.name);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.style.bold ? boldFont_ : font_), FALSE);
  switch (c.kind) {
    case ControlKind::kTabs:
      tabs_ = hwnd;
      break;
    case ControlKind::kPage:
      // A page shown only on request has no tab.
      if (c.visible) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        std::wstring text = caption;
        item.pszText = text.data();
        SendMessageW(tabs_, TCM_INSERTITEMW, pages_.size(), reinterpret_cast<LPARAM>(&item));
        pages_.push_back(hwnd);
      }
      break;
    case ControlKind::kCombo:
    case ControlKind::kEditableCombo:
      // The closed box as tall as the form draws it.
      SendMessageW(hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                   Scale(c.at.height) - Scale(6));
      for (const std::string& item : c.items) {
        SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf16FromUtf8(item).c_str()));
      }
      // selectedItem is applied only when there are items to select.
      if (!c.items.empty()) SendMessageW(hwnd, CB_SETCURSEL, c.selectedItem, 0);
      if (c.kind == ControlKind::kEditableCombo)
        SetWindowTextW(hwnd, Utf16FromUtf8(c.caption).c_str());
      break;
    case ControlKind::kCheck:
      SendMessageW(hwnd, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case ControlKind::kMemo:
      // The message log grows for as long as the program runs.
      SendMessageW(hwnd, EM_SETLIMITTEXT, 0x7ffffffe, 0);
      break;
    case ControlKind::kGauge:
      // The gauge runs from 0 to 100.
      SendMessageW(hwnd, PBM_SETRANGE32, 0, 100);
      SendMessageW(hwnd, PBM_SETBKCOLOR, 0, RGB(0xff, 0, 0));
      SendMessageW(hwnd, PBM_SETBARCOLOR, 0, RGB(0, 0, 0x80));
      break;
    default:
      break;
  }
  if (!c.hint.empty()) AddHint(hwnd, c.hint);
  return hwnd;
}

void FormWindow::AddHint(HWND control, const std::string& hint) {
  std::wstring text = Utf16FromUtf8(hint);
  TOOLINFOW tool{};
  // TTF_IDISHWND makes uId the control's handle with hwnd its parent, and TTF_SUBCLASS lets the
  // tooltip see the control's mouse moves itself; the tooltip keeps its own copy of the text.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(control);
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

const FormWindow::Made* FormWindow::Find(std::string_view name) const {
  for (const Made& m : made_) {
    if (m.control->name == name) return &m;
  }
  return nullptr;
}

const FormWindow::Made* FormWindow::FindHandle(HWND hwnd) const {
  for (const Made& m : made_) {
    if (m.hwnd == hwnd) return &m;
  }
  return nullptr;
}

HWND FormWindow::operator[](std::string_view name) const {
  const Made* m = Find(name);
  if (m == nullptr) throw std::out_of_range("no control named " + std::string(name));
  return m->hwnd;
}

std::string FormWindow::NameOfId(int id) const {
  const size_t index = static_cast<size_t>(id - kFirstControlId);
  // An id below the first or past the last control gives "": id 1003 names made_[3].
  return id >= kFirstControlId && index < made_.size() ? made_[index].control->name : std::string();
}

std::string FormWindow::Text(std::string_view name) const {
  HWND hwnd = (*this)[name];
  // One extra place for the terminator; the size is then cut to what GetWindowTextW actually
  // copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return Utf8FromUtf16(text);
}

void FormWindow::SetText(std::string_view name, const std::string& text) {
  SetWindowTextW((*this)[name], Utf16FromUtf8(text).c_str());
}

bool FormWindow::Checked(std::string_view name) const {
  return SendMessageW((*this)[name], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void FormWindow::Enable(std::string_view name, bool enabled) {
  EnableWindow((*this)[name], enabled ? TRUE : FALSE);
}

bool FormWindow::Enabled(std::string_view name) const { return IsWindowEnabled((*this)[name]); }

void FormWindow::Show(std::string_view name, bool shown) {
  ShowWindow((*this)[name], shown ? SW_SHOW : SW_HIDE);
}

void FormWindow::SetHint(std::string_view name, const std::string& hint) {
  HWND control = (*this)[name];
  // Remembered so that Hint returns the changed text instead of the description's.
  hints_[std::string(name)] = hint;
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = GetParent(control);
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  // An empty hint removes the tool, so no empty tooltip appears.
  if (hint.empty()) {
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return;
  }
  // A control that had no hint when made has no tool yet, so one is added instead of updated.
  if (!SendMessageW(tooltip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) {
    AddHint(control, hint);
    return;
  }
  std::wstring text = Utf16FromUtf8(hint);
  tool.lpszText = text.data();
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::string FormWindow::Hint(std::string_view name) const {
  const auto changed = hints_.find(name);
  // A changed hint wins; an unknown name gives "" instead of throwing.
  if (changed != hints_.end()) return changed->second;
  const Made* m = Find(name);
  return m == nullptr ? std::string() : m->control->hint;
}

void FormWindow::Focus(std::string_view name) { SetFocus((*this)[name]); }

int FormWindow::ComboIndex(std::string_view name) const {
  return static_cast<int>(SendMessageW((*this)[name], CB_GETCURSEL, 0, 0));
}

void FormWindow::SetComboIndex(std::string_view name, int index) {
  SendMessageW((*this)[name], CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::vector<std::string> FormWindow::ComboItems(std::string_view name) const {
  HWND box = (*this)[name];
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring text(static_cast<size_t>(SendMessageW(box, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    const LRESULT length =
        SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    // CB_ERR, a negative length, leaves the item empty.
    text.resize(length < 0 ? 0 : static_cast<size_t>(length));
    items.push_back(Utf8FromUtf16(text));
  }
  return items;
}

void FormWindow::SetComboItems(std::string_view name, const std::vector<std::string>& items) {
  HWND box = (*this)[name];
  // The box is emptied first, so the new items replace the old ones.
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) {
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf16FromUtf8(item).c_str()));
  }
}

void FormWindow::ShowChosenPage() {
  // With no tab selected, -1, every page is hidden; pages without a tab are never touched here.
  const int chosen = TabCtrl_GetCurSel(tabs_);
  for (size_t i = 0; i < pages_.size(); ++i) {
    ShowWindow(pages_[i], static_cast<int>(i) == chosen ? SW_SHOW : SW_HIDE);
  }
}

void FormWindow::ChoosePage(std::string_view pageName) {
  HWND page = (*this)[pageName];
  for (size_t i = 0; i < pages_.size(); ++i) {
    // A page without a tab is not in pages_, so the selection stays as it was; an unknown name
    // throws in operator[].
    if (pages_[i] == page) TabCtrl_SetCurSel(tabs_, static_cast<int>(i));
  }
  ShowChosenPage();
}

HBRUSH FormWindow::ColourControl(HDC dc, HWND control) const {
  const Made* m = FindHandle(control);
  // nullptr tells the caller the control has no colour of its own and keeps its default look.
  if (m == nullptr) return nullptr;
  const TextStyle& style = m->control->style;
  if (!style.greyGround && !style.colour) return nullptr;
  if (style.colour) SetTextColor(dc, Colour(*style.colour));
  if (style.greyGround) {
    SetBkColor(dc, kGreyGround);
    return greyGround_;
  }
  // Coloured text on the window's own ground: the text draws without a box of its own colour.
  SetBkMode(dc, TRANSPARENT);
  return GetSysColorBrush(COLOR_BTNFACE);
}

bool FormWindow::Draw(const DRAWITEMSTRUCT& item) const {
  const Made* m = FindHandle(item.hwndItem);
  if (m == nullptr) return false;
  const FormControl& c = *m->control;
  RECT r = item.rcItem;
  if (c.kind == ControlKind::kImage) {
    DrawLogo(item.hDC, r);
    return true;
  }
  // Every other control, including plain push buttons, is left to the system.
  if (c.kind != ControlKind::kButton || !c.style.colour) return false;
  // A push button whose caption has a colour: the frame as the system draws
  // it, the caption in its colour (grey while disabled).
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  DrawFrameControl(item.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  wchar_t text[128];
  GetWindowTextW(item.hwndItem, text, 128);
  HGDIOBJ oldFont = SelectObject(item.hDC, c.style.bold ? boldFont_ : font_);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, (item.itemState & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT)
                                                         : Colour(*c.style.colour));
  // The caption shifts one pixel while pressed, as a pushed frame suggests.
  if (pushed) OffsetRect(&r, 1, 1);
  DrawTextW(item.hDC, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The font is put back, since the device context belongs to the button.
  SelectObject(item.hDC, oldFont);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = item.rcItem;
    // The focus rectangle sits Scale(4) inside the frame's edge.
    InflateRect(&focus, -Scale(4), -Scale(4));
    DrawFocusRect(item.hDC, &focus);
  }
  return true;
}

}  // namespace zq37
