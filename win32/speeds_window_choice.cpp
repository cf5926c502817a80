// The Win32 Speeds window's choices: which session it shows, and the
// stretches the rider leaves out and puts back (what they mean is the
// shared SpeedsChoice; this shows it in the window's controls).
#include "link/win32_text.h"
#include "win32/speeds_window.h"

namespace zq37 {

// The steps run in this order so that Layout comes last and places the views that were just made,
// along with whichever of the left-out list, the plot and the no-fixes note the earlier steps
// showed or hid.
void SpeedsWindow::ShowChoice() {
  ReplaceViews();
  FillTable();
  FillLeftOutList();
  SetWindowTextW(summary_, Utf16FromUtf8(choice_.Summary()).c_str());
  Layout();
}

// The plot and the track draw the samples they are given for their whole
// life: a new choice gets new ones.
void SpeedsWindow::ReplaceViews() {
  // The old view windows are destroyed before the objects behind them are replaced below.
  if (trackView_ != nullptr) DestroyWindow(trackView_);
  if (plotView_ != nullptr) DestroyWindow(plotView_);
  const analysis::SpeedAnalysis& shown = choice_.Shown();
  track_ = std::make_unique<SpeedTrack>(shown.log.samples, shown.log.segments);
  plot_ = std::make_unique<SpeedPlot>(shown.log.samples);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  trackView_ = track_->Create(hwnd_, instance);
  plotView_ = plot_->Create(hwnd_, instance);
  const std::vector<analysis::LeftOut>& leftOut = choice_.LeftOutSpans();
  // These samples are passed to the plot as a copy and then moved into the track, so the plot has
  // to take them first.
  std::vector<std::vector<analysis::Sample>> greyed = choice_.LeftOutSamples();
  if (!leftOut.empty()) {
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (const analysis::LeftOut& s : leftOut) spans.emplace_back(s.fromMs, s.toMs);
    plot_->SetLeftOut(std::move(spans), greyed);
  }
  // The track gets the list every time, even when it is empty, while the plot gets spans only when
  // some exist.
  track_->SetLeftOut(std::move(greyed));
  if (const auto& chosen = choice_.ChosenStretch()) {
    plot_->ChooseStretch(chosen->fromMs, chosen->toMs);
  }
  // Each plot is new, so the handler is set again; a stretch chosen on it goes to ChooseStretch.
  plot_->onStretchChosen = [this](int64_t fromMs, int64_t toMs) { ChooseStretch(fromMs, toMs); };
  // If every fix is left out, samples is empty but leftOut is not, so the plot stays up and shows
  // the greyed stretch; the note appears only when there is truly nothing to draw.
  const bool nothingToPlot = shown.log.samples.empty() && leftOut.empty();
  ShowWindow(plotView_, nothingToPlot ? SW_HIDE : SW_SHOW);
  ShowWindow(noFixes_, nothingToPlot ? SW_SHOW : SW_HIDE);
  EnableWindow(showAll_, !nothingToPlot);
}

void SpeedsWindow::FillLeftOutList() {
  SendMessageW(leftOutList_, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : choice_.LeftOutLines()) {
    SendMessageW(leftOutList_, LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(Utf16FromUtf8(line).c_str()));
  }
  ShowWindow(leftOutList_, choice_.LeftOutSpans().empty() ? SW_HIDE : SW_SHOW);
  // The list has just been refilled with nothing selected, so there is nothing to put back yet.
  EnableWindow(putBack_, FALSE);
  SetWindowTextW(chosenStretch_, Utf16FromUtf8(choice_.ChosenStretchLine()).c_str());
  EnableWindow(leaveOut_, choice_.CanLeaveOut());
}

void SpeedsWindow::ChooseSession(int entry) {
  // When Choose returns false, nothing is redrawn.
  if (!choice_.Choose(choice_.SessionOfEntry(entry))) return;
  ShowChoice();
}

void SpeedsWindow::ChooseStretch(int64_t fromMs, int64_t toMs) {
  // Only the chosen-stretch line and the Leave-out button change here; the views and results stay
  // as they are until the stretch is actually left out.
  choice_.ChooseStretch(fromMs, toMs);
  SetWindowTextW(chosenStretch_, Utf16FromUtf8(choice_.ChosenStretchLine()).c_str());
  EnableWindow(leaveOut_, choice_.CanLeaveOut());
}

void SpeedsWindow::ChangeLeftOut(std::vector<analysis::LeftOut> stretches) {
  // keep_ is asked first, and a non-empty reason leaves both choice_ and the window as they were.
  // Without keep_, the change lives only in this window.
  if (keep_) {
    const std::string why = keep_(stretches);
    if (!why.empty()) {
      Tell("What was left out could not be kept (" + why + "); the results stay as they were.",
           L"Speeds");
      return;
    }
  }
  choice_.SetLeftOut(std::move(stretches));
  // The sessions' distances follow what was left out.
  const std::vector<std::string> entries = choice_.ChooserEntries();
  // CB_RESETCONTENT clears the selection, so its index is read before the reset and restored
  // afterwards; this relies on the entries keeping their order and count.
  const LRESULT chosen = SendMessageW(chooser_, CB_GETCURSEL, 0, 0);
  SendMessageW(chooser_, CB_RESETCONTENT, 0, 0);
  for (const std::string& entry : entries) {
    SendMessageW(chooser_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf16FromUtf8(entry).c_str()));
  }
  SendMessageW(chooser_, CB_SETCURSEL, chosen, 0);
  // The selected row is read before ShowChoice refills the table and is then restored by index; it
  // is -1 when no row is selected.
  const auto row = static_cast<int>(SendMessageW(table_, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
  ShowChoice();
  if (row < 0) return;
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(table_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace zq37
