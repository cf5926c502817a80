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

namespace {

// Rows whose texts a column is sized to: the heading, the first and last
// points and an even spread between them. Measuring every row of a large log
// would take seconds; a few thousand find the widest values in practice.
constexpr uint32_t kMeasuredRows = 4000;

std::vector<uint32_t> RowsToMeasure(uint32_t rowCount) {
  std::vector<uint32_t> rows;
  if (rowCount <= kMeasuredRows) {
    for (uint32_t r = 0; r < rowCount; ++r) rows.push_back(r);
    return rows;
  }
  for (uint32_t i = 0; i < kMeasuredRows; ++i) {
    rows.push_back(static_cast<uint32_t>(uint64_t{i} * (rowCount - 1) / (kMeasuredRows - 1)));
  }
  return rows;
}

}  // namespace

void TForm1::ShowPointTableColumns() {
  // The designed widths, widened where this system's font needs more room for
  // the heading or the texts of the sampled rows, so that no value is cut.
  // The sentence column (the last) keeps its set width: it is read in full by
  // widening it or from the CSV copy.
  constexpr int kCellPadding = 12;
  const QFontMetrics cellMetrics(StringGrid1->font());
  QHeaderView* header = StringGrid1->horizontalHeader();
  const QFontMetrics headingMetrics(header->font());
  const std::vector<uint32_t> rows = RowsToMeasure(pointTable.RowCount());
  const int fittedColumns = pointTable.ColumnCount() - 1;
  for (int c = 0; c < pointTable.ColumnCount(); ++c) {
    int width = pointTable.ColumnWidth(c);
    for (uint32_t row : rows) {
      if (c >= fittedColumns) break;
      const std::string_view text = pointTable.CellText(row, c).View();
      const QFontMetrics& metrics = row == 0 ? headingMetrics : cellMetrics;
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
    AppendMemoLine(LoadFailureLine(path.toStdString(), image));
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
  if (!LooksLikeSbpLog(image.bytes.data(), image.byteCount)) {
    AppendMemoLine(NotALogWarning(path.toStdString()));
  }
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
