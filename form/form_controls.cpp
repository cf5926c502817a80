/*
 * Builds the main window's control table once and answers lookups on it. A FormWriter appends
 * FormControl entries to a vector and stamps each with the parent set by its latest In() call, so
 * each Describe function calls In() before adding a container's children. DescribeForm runs the
 * top area, the three pages and then the memo, and FormControls keeps the result in a
 * function-local static. Lookups scan that vector by name. PlaceOnPage and PageOf climb from an
 * entry through its parent names using the same scan.
 */
#include "form/form_controls.h"

#include <stdexcept>
#include <utility>

#include "device/settings_boxes.h"

namespace zq37 {

namespace {

// Sizes most controls of their kind have.
constexpr int kLabelWidth = 90;
constexpr int kLabelHeight = 20;
constexpr int kEditHeight = 24;
constexpr int kCheckHeight = 22;

// Holds a reference to the caller's vector, so it must not outlive it. The parent set by In()
// stays in force for every later Add until In() is called again.
class FormWriter {
 public:
  explicit FormWriter(std::vector<FormControl>& form) : form_(form) {}

  // Entries added from here on lie in this one ("" for the client area).
  void In(std::string parent) { parent_ = std::move(parent); }

  FormControl& Add(ControlKind kind, std::string name, std::string caption, FormRect at) {
    // The returned reference points into the vector, and the next emplace_back may reallocate it.
    // Callers therefore finish with one entry before adding another, as the Describe functions do
    // with logo, powerOff and selected.
    FormControl& c = form_.emplace_back();
    c.kind = kind;
    c.name = std::move(name);
    // The parent is copied from the writer's current container rather than passed in, so
    // forgetting an In() call silently nests the entry in the previous container.
    c.parent = parent_;
    c.caption = std::move(caption);
    c.at = at;
    return c;
  }
  FormControl& Button(std::string name, std::string caption, FormRect at) {
    return Add(ControlKind::kButton, std::move(name), std::move(caption), at);
  }
  FormControl& Label(std::string name, std::string caption, int x, int y, int width = kLabelWidth,
                     int height = kLabelHeight) {
    return Add(ControlKind::kLabel, std::move(name), std::move(caption), {x, y, width, height});
  }
  FormControl& Edit(std::string name, std::string text, int x, int y, int width) {
    return Add(ControlKind::kEdit, std::move(name), std::move(text), {x, y, width, kEditHeight});
  }
  FormControl& ReadOnlyEdit(std::string name, std::string text, int x, int y, int width) {
    FormControl& c = Add(ControlKind::kReadOnlyEdit, std::move(name), std::move(text),
                         {x, y, width, kEditHeight});
    c.style.greyGround = true;
    return c;
  }
  FormControl& Check(std::string name, std::string caption, int x, int y, int width, bool checked) {
    FormControl& c =
        Add(ControlKind::kCheck, std::move(name), std::move(caption), {x, y, width, kCheckHeight});
    c.checked = checked;
    return c;
  }
  // A watch setting's box with its caption to the left.
  FormControl& SettingsBoxAt(std::string name, SettingsBox setting, int x, int y) {
    // The label is named after the box plus "_Label" and sits 2 px lower so its text lines up with
    // the 24-high box. For kCol1 and row 0, the label lands at (6,10) with width 84 and the combo
    // at (92,8,72,24). That combo ends at 164, eight pixels before the second column's 172.
    Label(name + "_Label", SettingsBoxLabel(setting), x, y + 2, 84);
    FormControl& c = Add(ControlKind::kCombo, std::move(name), "", {x + 86, y, 72, kEditHeight});
    c.items = SettingsBoxItems(setting);
    return c;
  }

 private:
  std::vector<FormControl>& form_;
  std::string parent_;
};

// The colour is always overwritten, so passing std::nullopt would fall back to the system's text
// colour. The entry is returned so a caller can chain more settings, as the Connect button does
// with enabled.
FormControl& Bold(FormControl& c, std::optional<uint32_t> colour) {
  c.style.bold = true;
  c.style.colour = colour;
  return c;
}

void DescribeTopArea(FormWriter& f) {
  f.In("");
  FormControl& logo = f.Add(ControlKind::kImage, "Image2", "", {48, 13, 129, 148});
  logo.hint = "Double click to enable  extra functions!!";
  logo.artwork = "logo";

  f.Add(ControlKind::kGroup, "GroupBox_Port", "Connection", {232, 4, 401, 101});
  f.In("GroupBox_Port");
  FormControl& port = f.Add(ControlKind::kEditableCombo, "ComboBox_COM", "COM1", {16, 26, 180, 26});
  port.hint = "4 digits(login password)";
  FormControl& baud = f.Add(ControlKind::kCombo, "ComboBox_COM_Baud", "", {16, 62, 180, 26});
  baud.items = {"4800 bps",  "9600 bps",   "19200 bps",  "38400 bps",
                "57600 bps", "115200 bps", "230400 bps", "460800 bps"};
  baud.enabled = false;
  baud.hint = "Baud rate for login in ";
  // The button's place is relative to GroupBox_Port. PlaceOnPage puts it at (446,26) in the client
  // area.
  Bold(f.Button("BitBtn_connect", "Connect ", {214, 22, 170, 34}), kColourGreen).enabled = false;
  f.Button("BitBtn_Exit", "&Exit", {214, 62, 170, 28}).style.colour = kColourMaroon;

  f.In("");
  f.Add(ControlKind::kGroup, "Common_Command", "Common Commands", {232, 104, 401, 60});
  f.In("Common_Command");
  FormControl& powerOff = f.Button("Button_Power_Off", "Power Off", {16, 24, 120, 28});
  powerOff.enabled = false;
  powerOff.visible = false;
  f.Label("Label_busy", "", 146, 28, 160, 20).visible = false;
  f.Button("Button_Cancel", "Cancel", {308, 22, 84, 30}).visible = false;

  f.In("");
  // The pages are added with an empty rectangle. Their place comes from the page control, and
  // PlaceOnPage stops climbing at a kPage or kTabs entry, so a page's own rectangle never adds to
  // its children's places.
  f.Add(ControlKind::kTabs, "PageControl", "", {12, 168, 621, 297});
  f.In("PageControl");
  f.Add(ControlKind::kPage, "TabSheet_sno", "Settings", {});
  f.Add(ControlKind::kPage, "TabSheet_logdata", "Log Data", {});
  f.Add(ControlKind::kPage, "TabSheet_Browse", "Browse", {});
  // The production self-test's page: its controls are the Qt window's own,
  // and the window shows its tab only on request.
  f.Add(ControlKind::kPage, "TabBIT", "Test", {}).visible = false;
}

void DescribeSettingsPage(FormWriter& f) {
  f.In("TabSheet_sno");
  f.Label("Label_ZQ37_Ver", "ZQ37 Version", 10, 14);
  f.ReadOnlyEdit("Edit_ZQ37_Ver", "", 100, 10, 160);
  f.Label("Label_gps_ver", "GPS version", 10, 44);
  f.ReadOnlyEdit("Edit_log_data_gps_ver", "", 100, 40, 160);
  f.Label("Label_sno", "Serial No", 10, 74);
  Bold(f.Label("Label_current_sno", "999999999", 100, 72, 160, 24), kColourGreen);
  Bold(f.Edit("MaskEdit_sno", "         ", 100, 100, 100), kColourRed).enabled = false;
  Bold(f.Button("BitBtn_update_sno", "Update SNo", {204, 98, 60, 28}), kColourRed);
  f.Check("CheckBox_SNO_AUTO_INCREASE", "Auto Increased", 100, 128, 140, true);

  // After the last row, the parent is still TabSheet_sno, so Panel2 lies on the page. The
  // In("Panel2") that follows moves every later entry into the panel until In("TabSheet_sno") is
  // called again.
  f.Add(ControlKind::kPanel, "Panel2", "", {6, 164, 258, 92});
  f.In("Panel2");
  f.Label("Label_username", "Username", 10, 8);
  f.Edit("Edit_username", "", 10, 32, 150).hint = "CHAR(15)";
  f.Button("Button_update_username_bin", "Update", {168, 30, 80, 28});

  f.In("TabSheet_sno");
  f.Add(ControlKind::kPanel, "Panel3", "", {272, 6, 335, 250});
  f.In("Panel3");
  // Two columns of five boxes.
  constexpr int kCol1 = 6, kCol2 = 172, kRow0 = 8, kRowStep = 34;
  // Rows fall at y = 8, 42, 76, 110 and 144, leaving room above the row of buttons at y = 196.
  f.SettingsBoxAt("ComboBox_LOG", kBoxLog, kCol1, kRow0);
  f.SettingsBoxAt("ComboBox_MIN_SPEED", kBoxMinSpeed, kCol1, kRow0 + kRowStep);
  f.SettingsBoxAt("ComboBox_UNIT", kBoxUnit, kCol1, kRow0 + 2 * kRowStep);
  f.SettingsBoxAt("ComboBox_utc_offset", kBoxUtcOffset, kCol1, kRow0 + 3 * kRowStep).selectedItem =
      24;  // +00:00
  // selectedItem is an index into the list SettingsBoxItems gives for this setting.
  f.SettingsBoxAt("ComboBox_SPEED_AVG", kBoxSpeedAvg, kCol1, kRow0 + 4 * kRowStep).selectedItem = 9;
  f.SettingsBoxAt("ComboBox_SPD_GENIE", kBoxSpdGenie, kCol2, kRow0);
  f.SettingsBoxAt("ComboBox_ACTION_SPD", kBoxActionSpd, kCol2, kRow0 + kRowStep);
  f.SettingsBoxAt("ComboBox_SPD_FONT", kBoxSpdFont, kCol2, kRow0 + 2 * kRowStep);
  f.SettingsBoxAt("ComboBox_history", kBoxHistory, kCol2, kRow0 + 3 * kRowStep);
  f.SettingsBoxAt("ComboBox_scroll_sec", kBoxScrollSec, kCol2, kRow0 + 4 * kRowStep);
  f.Button("Button_Set_language", "Update", {6, 196, 100, 32});
  f.Button("Button_Read_Config", "Read ", {117, 196, 100, 32});
  f.Button("Button_Factory_Reset", "Reset", {228, 196, 100, 32});
}

void DescribeLogDataPage(FormWriter& f) {
  f.In("TabSheet_logdata");
  f.Label("Label_maximumpoints", "Maximum Points ", 10, 12, 100);
  f.ReadOnlyEdit("Edit_maximumpoints", "0", 116, 8, 96);
  f.Label("Label_pointslogged", "Points Logged", 10, 42, 100);
  f.ReadOnlyEdit("Edit_pointslogged", "0", 116, 38, 96);
  f.Check("CheckBox_auto_log_clear_after_download", "Auto clear", 226, 10, 100, false);
  f.Check("CheckBox_sbp_header", "SBP Header", 226, 40, 100, true);
  f.Button("Button_downloadlog", "Log Download ", {340, 6, 126, 30});
  f.Button("Button_clearlog", "Log Clear", {340, 40, 126, 30});
  f.Button("Load_SBP", "Load SBP ", {478, 6, 126, 30});
  f.Button("Button_Speeds", "Speeds", {478, 40, 126, 30});
  f.Button("Button_Sessions", "Sessions", {478, 174, 126, 28}).hint =
      "Every downloaded session, its results and your personal bests";

  f.Add(ControlKind::kGroup, "GroupBox_FileSelection", "File Selection", {6, 78, 600, 58});
  f.In("GroupBox_FileSelection");
  f.Edit("Edit_Filename", "", 10, 24, 490);
  f.Button("Button_Browse", "Browse", {508, 22, 84, 28});

  // Returning to the page is needed after the group. Without it, the following controls would be
  // stamped with GroupBox_FileSelection as parent and be offset by the group's place.
  f.In("TabSheet_logdata");
  f.Check("CheckBox_Google_Earth_View", "Google Earth View", 10, 150, 150, false);
  f.Button("BitBtn_offline_convert", "Log Convert", {160, 144, 126, 30}).hint =
      "convert SBP to GPX,KML,NMEA,PLT";
  f.Label("Label_convert_statistic", "", 296, 150, 310);
  f.Check("CheckBox_split_sbp", "Split sbp", 10, 172, 100, false).visible = false;
  f.Check("CheckBox_splite_track", "Split Log", 160, 172, 100, true).visible = false;

  f.Add(ControlKind::kGroup, "GroupBox2", "Top 10 Speeds", {6, 186, 290, 62});
  f.In("GroupBox2");
  f.Button("Button_TOP10_Read", "Download", {10, 24, 130, 28});
  f.Button("Button_TOP10_Clear", "Clear", {150, 24, 130, 28});

  // The gauge belongs to the page, not to GroupBox2, so the parent is reset first.
  f.In("TabSheet_logdata");
  f.Add(ControlKind::kGauge, "CGauge_uart", "", {310, 206, 296, 28});
}

void DescribeBrowsePage(FormWriter& f) {
  f.In("TabSheet_Browse");
  f.Add(ControlKind::kTable, "StringGrid1", "", {0, 0, 601, 233}).hint =
      "Double click to view point on map!";
  FormControl& selected = f.Edit("Edit_StringGrid", "", 0, 238, 500);
  selected.enabled = false;
  selected.style.greyGround = true;
  FormControl& convert = f.Button("BitBtn_MapView", "Convert", {508, 236, 93, 28});
  convert.hint = "convert SBP to KML,PLT,NMEA";
  convert.visible = false;
}

// Entries are added in the order the tables are written, so parents precede their children and
// this order is the focus order.
std::vector<FormControl> DescribeForm() {
  std::vector<FormControl> form;
  FormWriter f(form);
  DescribeTopArea(f);
  DescribeSettingsPage(f);
  DescribeLogDataPage(f);
  DescribeBrowsePage(f);
  // DescribeBrowsePage leaves the parent at TabSheet_Browse, so it must be reset before the memo
  // is placed in the client area.
  f.In("");
  f.Add(ControlKind::kMemo, "Memo_MP", "", {13, 472, 620, 89});
  return form;
}

// Performs a linear scan in which the first entry with the name wins. Every entry added here has a
// non-empty name, so Find("") returns nullptr, which ends the parent walks at the client area.
const FormControl* Find(std::string_view name) {
  for (const FormControl& c : FormControls()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace

const std::vector<FormControl>& FormControls() {
  // The table is built on the first call. Its initialisation is thread-safe under C++11, and the
  // vector never changes afterwards, so returned references and pointers stay valid for the
  // program's life.
  static const std::vector<FormControl> form = DescribeForm();
  return form;
}

const FormControl& FormControlNamed(std::string_view name) {
  const FormControl* c = Find(name);
  if (c == nullptr)
    throw std::out_of_range("no control named " + std::string(name) + " in the form");
  return *c;
}

size_t FormControlIndex(std::string_view name) {
  // The index comes from the difference between the entry's address and the start of the same
  // static vector, which FormControlNamed's reference always points into.
  return static_cast<size_t>(&FormControlNamed(name) - FormControls().data());
}

// Sums the offsets of the enclosing groups and panels. For example, Label_username at (10,8)
// inside Panel2 at (6,164) yields (16,172), and the walk stops at TabSheet_sno. A control in
// GroupBox_Port climbs until Find("") returns nullptr.
FormRect PlaceOnPage(const FormControl& control) {
  FormRect at = control.at;
  for (const FormControl* p = Find(control.parent);
       p != nullptr && p->kind != ControlKind::kPage && p->kind != ControlKind::kTabs;
       p = Find(p->parent)) {
    at.x += p->at.x;
    at.y += p->at.y;
  }
  return at;
}

// The walk starts at the entry itself, so a kPage entry returns its own name. The empty string is
// static so that the returned reference outlives the call.
const std::string& PageOf(const FormControl& control) {
  static const std::string clientArea;
  for (const FormControl* p = &control; p != nullptr; p = Find(p->parent)) {
    if (p->kind == ControlKind::kPage) return p->name;
  }
  return clientArea;
}

}  // namespace zq37
