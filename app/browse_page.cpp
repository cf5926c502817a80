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
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// The data rows whose texts a column is sized to: the first and last points
// and an even spread between them. Formatting every row of a large log takes
// longer than the whole load may; a few thousand find the widest values in
// practice.
constexpr uint32_t kMeasuredRows = 4000;

std::vector<uint32_t> RowsToMeasure(uint32_t filledRows) {
  std::vector<uint32_t> rows;
  if (filledRows <= kMeasuredRows) {
    for (uint32_t r = 1; r <= filledRows; ++r) rows.push_back(r);
    return rows;
  }
  for (uint32_t i = 0; i < kMeasuredRows; ++i) {
    rows.push_back(1 + static_cast<uint32_t>(uint64_t{i} * (filledRows - 1) / (kMeasuredRows - 1)));
  }
  return rows;
}

// The texts of one column that may be drawn widest. Asking the font for the
// width of every sampled text costs far more than formatting it, and almost
// all of them have the same few shapes: the longest texts, and those one
// character shorter (a proportional font may draw "-1.5" wider than "10.5"),
// one of each shape, where a shape is the text with every digit made 0
// (digits share one width in the fonts tables are drawn in).
class WidestCandidates {
 public:
  void Offer(std::string_view text) {
    if (text.size() + 1 < longest_) return;
    if (text.size() > longest_) {
      longest_ = text.size();
      std::erase_if(shapes_, [&](const std::string& s) { return s.size() + 1 < longest_; });
      std::erase_if(texts_, [&](const std::string& t) { return t.size() + 1 < longest_; });
    }
    for (const std::string& shape : shapes_) {
      if (SameShape(shape, text)) return;
    }
    std::string shape(text);
    for (char& c : shape) {
      if (IsDigit(c)) c = '0';
    }
    shapes_.push_back(std::move(shape));
    texts_.emplace_back(text);
  }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool SameShape(const std::string& shape, std::string_view text) {
    if (shape.size() != text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      if (shape[i] != (IsDigit(text[i]) ? '0' : text[i])) return false;
    }
    return true;
  }

  size_t longest_ = 0;
  std::vector<std::string> shapes_;  // in step with texts_
  std::vector<std::string> texts_;
};

int TextWidth(const QFontMetrics& metrics, std::string_view text) {
  return metrics.horizontalAdvance(
      QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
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
  // The rows that hold records so far (a download fills them block by block).
  const uint32_t filledRows =
      std::min(pointTable.PointRowCounter(), std::max<uint32_t>(pointTable.RowCount(), 1) - 1);
  const std::vector<uint32_t> rows = RowsToMeasure(filledRows);
  const int fittedColumns = pointTable.ColumnCount() - 1;
  for (int c = 0; c < pointTable.ColumnCount(); ++c) {
    int width = pointTable.ColumnWidth(c);
    if (c < fittedColumns) {
      width = std::max(width, TextWidth(headingMetrics, pointTable.CellText(0, c).View()) +
                                  kCellPadding);
      WidestCandidates candidates;
      for (uint32_t row : rows) candidates.Offer(pointTable.CellText(row, c).View());
      for (const std::string& text : candidates.Texts()) {
        width = std::max(width, TextWidth(cellMetrics, text) + kCellPadding);
      }
    }
    header->resizeSection(c, width);
  }
}

void TForm1::Load_SBPClick() {
  // Log Download needs the watch: it waits for a connection.
  Button_downloadlog->setEnabled(connection.linkConnected == 1);
  StringGrid1->setEnabled(true);
  BitBtn_MapView->setEnabled(true);
  const QString path = ChooseSbpFile();
  if (path.isEmpty()) return;
  LoadSbpIntoTable(path);
}

void TForm1::LoadSbpIntoTable(const QString& path) {
  SbpFileImage image = LoadSbpFile(path.toStdString());
  if (image.result != kSbpLoadOk) {
    AppendMemoLine(LoadFailureLine(path.toStdString(), image));
    ShowMessage("Load SBP failed!");
    return;
  }
  const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
  loadedSbpSize = records.byteCount;
  const bool looksLikeLog = LooksLikeSbpLog(image.bytes.data(), image.byteCount);
  const auto firstRecord = static_cast<size_t>(records.first - image.bytes.data());
  SetBusyCursor(true);
  ResetPointTable(records.count);
  // The table keeps the file's bytes: no copy of a large log.
  TakeRecordsIntoPointTable(std::move(image.bytes), firstRecord, records.count);
  SetBusyCursor(false);
  AppendMemoLine("Load SBP file " + path.toStdString());
  AppendMemoLine("Total SBP file size=" + std::to_string(loadedSbpSize) +
                 ", points=" + std::to_string(records.count));
  if (!looksLikeLog) {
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
