// Loading an SBP file into the point table of the "Browse" page, choosing the
// download's file, and opening a point on a web map.
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "app/zqtest_main.h"
#include "logdata/map_link.h"
#include "logdata/point_table.h"
#include "logdata/sbp_loader.h"

namespace zq37 {

QString TForm1::ChooseSbpFile() {
  if (fileDialogHook) return fileDialogHook();
  // The folder must exist; the file need not, so a new name can be typed.
  QFileDialog dialog(this);
  dialog.setNameFilter("*.sbp");
  dialog.setDefaultSuffix("sbp");
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.selectFile("*.sbp");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

void TForm1::ShowPointTableColumns() {
  // The designed widths, widened where this system's font needs more room
  // for the heading or the first point's text, so that no number is cut. The narrow columns
  // 11-13 and the sentence column keep their set widths.
  constexpr int kFittedColumns = 11;
  constexpr int kCellPadding = 10;
  const QFontMetrics metrics(StringGrid1->font());
  QHeaderView* header = StringGrid1->horizontalHeader();
  for (int c = 0; c < pointTable.ColumnCount(); ++c) {
    int width = pointTable.ColumnWidth(c);
    for (uint32_t row = 0; c < kFittedColumns && row < std::min<uint32_t>(2, pointTable.RowCount());
         ++row) {
      const std::string_view text = pointTable.CellText(row, c).View();
      width = std::max(width, metrics.horizontalAdvance(QString::fromLatin1(
                                  text.data(), static_cast<qsizetype>(text.size()))) +
                                  kCellPadding);
    }
    header->resizeSection(c, width);
  }
}

void TForm1::Load_SBPClick() {
  Button_downloadlog->setEnabled(true);
  StringGrid1->setEnabled(true);
  BitBtn_MapView->setEnabled(true);
  const QString path = ChooseSbpFile();
  if (path.isEmpty()) return;

  const SbpFileImage image = LoadSbpFile(path.toStdString());
  if (image.result != kSbpLoadOk) {
    ShowMessage("Load SBP failed!");
    return;
  }
  const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
  loadedSbpSize = records.byteCount;
  SetBusyCursor(true);
  ResetPointTable(records.count);
  AddRecordsToPointTable(records.first, records.count);
  SetBusyCursor(false);
  AppendMemoLine("Load SBP file " + path.toStdString());
  AppendMemoLine("Total SBP file size=" + std::to_string(loadedSbpSize) +
                 ", points=" + std::to_string(records.count));
  if (image.truncated) {
    // Points past the cap are not shown: the user must know.
    AppendMemoLine("The file is larger than " + std::to_string(kMaxSbpFileBytes) +
                   " bytes: only the first " + std::to_string(kMaxSbpFileBytes) +
                   " bytes were loaded.");
  }
  Edit_Filename->setText(path);
}

void TForm1::Button_BrowseClick() {
  const QString path = ChooseSbpFile();
  if (!path.isEmpty()) Edit_Filename->setText(path);
}

void TForm1::StringGrid1SelectCell(int /*column*/, int row) {
  selectedRow = row;
  if (row == 0) return;
  const uint32_t tableRow = static_cast<uint32_t>(row);
  const std::optional<std::string> link =
      MapLinkUrl(mapBaseAddress_.toStdString(), pointTable.CellText(tableRow, 6).View(),
                 pointTable.CellText(tableRow, 7).View());
  if (link) mapLinkUrl = *link;
}

void TForm1::StringGrid1DblClick() {
  if (selectedRow != 0 && !mapLinkUrl.empty()) OpenWithShell(mapLinkUrl);
}

}  // namespace zq37
