// "Log Convert": the SBP file named on the "Log Data" page into NMEA, PLT,
// CSV, GPX and KML files in the working directory (or, with the hidden
// "Split sbp", into pieces cut at long gaps).
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/device_operation.h"
#include "app/zqtest_main.h"
#include "export/export_counters.h"
#include "export/sbp_export.h"

namespace zq37 {

void TForm1::BitBtn_offline_convertClick() {
  // The conversion keeps the window painting; a click that lands meanwhile
  // must not start an operation on the watch inside it, nor a second
  // conversion, and a conversion must not stall a running transfer.
  if (DeviceBusy()) return;
  const QString path = Edit_Filename->text();
  if (!QFileInfo(path).isFile()) {
    ShowMessage("File not exist!");
    return;
  }
  DeviceOperation operation(*this);
  BitBtn_offline_convert->setEnabled(false);
  Edit_StringGrid->setText(path);

  SbpExportOptions options;
  options.splitSbp = CheckBox_split_sbp->isChecked();
  options.splitTrack = CheckBox_splite_track->isChecked();
  options.openKml = CheckBox_Google_Earth_View->isChecked();
  const SbpExportResult result = RunSbpExport(path.toStdString(), options, *this);
  if (result.statisticChanged) {
    Label_convert_statistic->setText(QString::fromStdString(ConvertStatisticText(exportCounters)));
  }
  BitBtn_offline_convert->setEnabled(true);
}

}  // namespace zq37
