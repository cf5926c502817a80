// The Win32 Sessions window's management of the library: the year filter,
// adding a folder, forgetting a session, a log's folder, the CSV export.
#include "win32/sessions_window.h"
// After windows.h (through the window's header), whose types they use.
#include <shlobj.h>
#include <shobjidl.h>

#include "library/session_csv.h"
#include "link/safe_file.h"
#include "link/utf8_path.h"
#include "link/win32_text.h"
#include "win32/window_parts.h"

namespace zq37 {

namespace {

// The library's gauge as the window's progress bar, the window painting
// while it adds; the window takes no input meanwhile.
class ProgressUi final : public Ui {
 public:
  // Passes the library's gauge to the progress bar and drops memo lines, messages and cursor
  // changes; AskYesNo answers no every time, so any question asked while adding is declined.
  explicit ProgressUi(HWND bar) : bar_(bar) {}
  void AppendMemoLine(std::string_view) override {}
  void ShowMessage(std::string_view) override {}
  bool AskYesNo(std::string_view) override { return false; }
  void SetBusyCursor(bool) override {}
  void SetGaugeMax(uint32_t max) override { SendMessageW(bar_, PBM_SETRANGE32, 0, max); }
  void SetGaugePosition(uint32_t position) override { SendMessageW(bar_, PBM_SETPOS, position, 0); }
  void StepGauge() override { SendMessageW(bar_, PBM_DELTAPOS, 1, 0); }
  int GaugeTag() const override { return 0; }
  void SetGaugeTag(int) override {}
  // Dispatches everything queued so the bar and the disabled window still repaint; a WM_QUIT taken
  // here is posted again so the application's own loop still sees it, and pumping stops there.
  void PumpMessages() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  void OpenWithShell(std::string_view) override {}

 private:
  HWND bar_;
};

// The folder the user chose in the system's folder dialog; "" when cancelled.
std::string ChooseFolder(HWND owner) {
  // COM is uninitialised only when this call succeeded, S_FALSE (already started on this thread)
  // included, so each successful start is balanced and a failed one is not.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::string chosen;
  IFileOpenDialog* dialog = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog)))) {
    DWORD options = 0;
    dialog->GetOptions(&options);
    // The dialog's own options are kept; FOS_FORCEFILESYSTEM restricts the choice to folders that
    // SIGDN_FILESYSPATH below can name as a path.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(L"Add the logs of a folder");
    IShellItem* item = nullptr;
    // Cancelling makes Show fail, leaving chosen empty; the shell-allocated path is freed with
    // CoTaskMemFree after conversion.
    if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
      wchar_t* path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        chosen = Utf8FromUtf16(path);
        CoTaskMemFree(path);
      }
      item->Release();
    }
    dialog->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

}  // namespace

void SessionsWindow::FillYears() {
  // The year chosen before is read from the item's data, 0 for All years or when nothing is
  // chosen; it stays chosen only if still listed, e.g. 2022 survives a refill that still has 2022
  // sessions, otherwise year_ falls back to 0.
  const LRESULT chosen = SendMessageW(yearBox_, CB_GETCURSEL, 0, 0);
  const int before =
      chosen < 0 ? 0 : static_cast<int>(SendMessageW(yearBox_, CB_GETITEMDATA, chosen, 0));
  SendMessageW(yearBox_, CB_RESETCONTENT, 0, 0);
  SendMessageW(yearBox_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"All years"));
  SendMessageW(yearBox_, CB_SETITEMDATA, 0, 0);
  year_ = 0;
  SendMessageW(yearBox_, CB_SETCURSEL, 0, 0);
  for (const int year : library::SessionYears(shown_.rows)) {
    // The index CB_ADDSTRING returns is used, so the year lands on its own item even if the box
    // sorts.
    const LRESULT at = SendMessageW(yearBox_, CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(std::to_wstring(year).c_str()));
    SendMessageW(yearBox_, CB_SETITEMDATA, at, year);
    if (year == before) {
      SendMessageW(yearBox_, CB_SETCURSEL, at, 0);
      year_ = year;
    }
  }
}

void SessionsWindow::Tell(const std::string& text) {
  MessageBoxW(hwnd_, Utf16FromUtf8(text).c_str(), Utf16FromUtf8(WindowText(hwnd_)).c_str(),
              MB_OK | MB_ICONWARNING);
}

// MB_DEFBUTTON2 makes No the default, so Enter alone never confirms.
bool SessionsWindow::Ask(const std::string& question) {
  return MessageBoxW(hwnd_, Utf16FromUtf8(question).c_str(),
                     Utf16FromUtf8(WindowText(hwnd_)).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void SessionsWindow::AddFolderChosen() {
  const std::string folder = ChooseFolder(hwnd_);
  if (!folder.empty()) AddFolder(folder);
}

void SessionsWindow::AddFolder(const std::string& folder) {
  // A note being edited is saved first because Reload replaces the rows it points into; the
  // disabled window ignores input while the pumped messages repaint it.
  EndNoteEdit(true);
  ShowWindow(summary_, SW_HIDE);
  ShowWindow(progress_, SW_SHOW);
  SendMessageW(progress_, PBM_SETPOS, 0, 0);
  EnableWindow(hwnd_, FALSE);
  ProgressUi ui(progress_);
  const std::string said = library::AddFolder(db_, folder, ui);
  EnableWindow(hwnd_, TRUE);
  ShowWindow(progress_, SW_HIDE);
  ShowWindow(summary_, SW_SHOW);
  Reload();
  Tell(said);
}

void SessionsWindow::ForgetSelected() {
  EndNoteEdit(true);
  const library::SessionRow* session = Selected();
  if (session == nullptr) {
    Tell("Select the session to forget first.");
    return;
  }
  // Nothing changes unless the answer is yes; the table is reloaded even after a failure.
  if (!Ask(library::ForgetQuestion(*session))) return;
  const std::string failed = library::Forget(db_, *session);
  if (!failed.empty()) Tell(failed);
  Reload();
}

void SessionsWindow::OpenSelectedFolder() {
  const library::SessionRow* session = Selected();
  if (session == nullptr) {
    Tell("Select a session first.");
    return;
  }
  // ShellExecuteW returns a value of 32 or less when the folder cannot be opened.
  const std::string folder = PathFromUtf8(session->path).parent_path().string();
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
      hwnd_, L"open", Utf16FromUtf8(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) Tell("The folder " + folder + " could not be opened.");
}

void SessionsWindow::ExportCsvChosen() {
  const std::string file = ChooseCsvFile(hwnd_, L"Export the sessions", L"sessions.csv");
  if (!file.empty()) ExportCsv(file);
}

bool SessionsWindow::ExportCsv(const std::string& file) {
  std::vector<library::SessionRow> shown;
  // The CSV holds what the table shows: the chosen year's rows in the current sort, with speeds in
  // the chosen unit.
  for (const size_t i : order_) shown.push_back(shown_.rows[i]);
  std::string why;
  if (!WriteFileSafely(file, library::SessionsCsv(shown, kmh_), &why)) {
    Tell(file + " could not be written: " + why + ".");
    return false;
  }
  return true;
}

}  // namespace zq37
