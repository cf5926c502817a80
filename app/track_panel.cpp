// The ZQ19 track memory's panel, Panel_TRK in the extra area: download and
// convert, delete the ticked tracks, and the hidden conversion, upload and
// naming buttons; "Delete Tracks" on the "Test" page deletes too. Each
// handler runs the operation of the core inside the window's guard and
// shows the point counts of the last conversion in Edit_trk1 ... 4.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>

#include "app/device_operation.h"
#include "app/transfer_busy.h"
#include "app/zqtest_main.h"
#include "export/track_jobs.h"
#include "export/track_memory.h"
#include "export/track_upload.h"
#include "link/com_port.h"

namespace zq37 {

namespace {

// Places a button at a fixed position. autoDefault is off, so it never becomes a dialog's default
// button; the buttons passed false start hidden.
QPushButton* Button(QWidget* parent, const QString& caption, QRect at, bool visible) {
  auto* b = new QPushButton(caption, parent);
  b->setGeometry(at);
  b->setAutoDefault(false);
  b->setVisible(visible);
  return b;
}

}  // namespace

void TForm1::BuildTrackPanel() {
  // Each of the four count boxes starts with its own name as text and stays read-only and
  // disabled; only ShowTrackCounts writes to them.
  for (int t = 0; t < 4; ++t) {
    Edit_trk[t] = new QLineEdit(QString("Edit_trk%1").arg(t + 1), Panel_TRK);
    Edit_trk[t]->setGeometry(104, 8 + t * 24, 108, 22);
    Edit_trk[t]->setReadOnly(true);
    Edit_trk[t]->setEnabled(false);
    Edit_trk[t]->setStyleSheet("QLineEdit { background: #d4d0c8; }");
  }
  // Only TRK_Download and TRK_Erase are shown. The conversion, upload, BitBtn1 and "Delete Tracks"
  // buttons are created hidden.
  TRK_Download = Button(Panel_TRK, "TRKs Download", QRect(8, 108, 100, 26), true);
  TRK_Erase = Button(Panel_TRK, "TRKs Delete", QRect(112, 108, 100, 26), true);
  Button_TRK_TO_RMC = Button(Panel_TRK, "TRK-->RMC", QRect(8, 140, 100, 26), false);
  TRK_Upload = Button(Panel_TRK, "TRKs Upload", QRect(112, 140, 100, 26), false);
  BitBtn1 = Button(Panel_TRK, "BitBtn1", QRect(112, 170, 100, 26), false);
  Button1 = Button(GroupBoxTestItems, "Delete Tracks", QRect(475, 182, 120, 28), false);

  connect(TRK_Download, &QPushButton::clicked, this, &TForm1::TRK_DownloadClick);
  // Both delete buttons share TRK_EraseClick, and each passes itself so that it is the one
  // disabled while the erase runs.
  connect(TRK_Erase, &QPushButton::clicked, this, [this] { TRK_EraseClick(TRK_Erase); });
  connect(Button1, &QPushButton::clicked, this, [this] { TRK_EraseClick(Button1); });
  connect(Button_TRK_TO_RMC, &QPushButton::clicked, this, &TForm1::Button_TRK_TO_RMCClick);
  connect(TRK_Upload, &QPushButton::clicked, this, &TForm1::TRK_UploadClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
}

// Collects what the track jobs need: the image file name, a clock for the time stamp, and the
// owner built from the connection's user name and serial number.
TrkJobContext TForm1::TrackJobContext() const {
  TrkJobContext context;
  context.imagePath = kTrkImageFile;
  // Reads the injected localTime when one is set, else the wall clock, each time it is called. It
  // captures this, so the context must not outlive the window.
  context.timeText = [this] {
    return FormatTimeStamp(localTime ? localTime() : WallClockLocalTime(), false);
  };
  context.owner = TrackOwnerOf(connection.deviceUserName, connection.deviceSerialNo);
  return context;
}

void TForm1::ShowTrackCounts(const TrkConvertResult& result) {
  for (int t = 0; t < 4; ++t) {
    // pointCounts entries are optional. A track without a count keeps the box's previous text.
    if (result.pointCounts[t]) Edit_trk[t]->setText(QString::number(*result.pointCounts[t]));
  }
}

void TForm1::ShowTrackDownload(const TrkDownloadJob& job) {
  // A download without a conversion leaves the boxes as they were. Its summary, when there is one,
  // is inserted at Memo1's cursor rather than appended as a line.
  if (job.conversion) ShowTrackCounts(*job.conversion);
  if (!job.download.summary.empty()) {
    Memo1->insertPlainText(QString::fromStdString(job.download.summary));
  }
}

void TForm1::TRK_DownloadClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  // busy is destroyed before operation, so the controls come back before the guard ends.
  TransferBusy busy(*this, TransferKind::kTrackDownload);
  ShowTrackDownload(DownloadAndConvertTracks(TrackJobContext()));
}

void TForm1::Button_TRK_TO_RMCClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  const TrkJobContext context = TrackJobContext();
  // Converts the image file already on disk, with no transfer and so no TransferBusy. timeText is
  // called once for the stamp.
  ShowTrackCounts(ConvertTrackImage(context.imagePath, context.timeText(), context.owner, *this));
}

void TForm1::TRK_EraseClick(QPushButton* sender) {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  // Without an open port the erase is refused before any control is disabled.
  if (activePort == nullptr) {
    ShowMessage("Com port error!");
    return;
  }
  // The erase is followed by a download of the image, which Cancel can stop.
  TransferBusy busy(*this, TransferKind::kTrackDownload);
  // sender may be null and is then left alone.
  if (sender != nullptr) sender->setEnabled(false);
  // The four check boxes choose the tracks to erase, in the order of CheckBox_track[0..3]. The
  // counts and summary are shown only when the job carries a reload.
  const TrkEraseJob job = EraseTracksAndReload(
      {CheckBox_track[0]->isChecked(), CheckBox_track[1]->isChecked(),
       CheckBox_track[2]->isChecked(), CheckBox_track[3]->isChecked()},
      TrackJobContext());
  if (job.reload) ShowTrackDownload(*job.reload);
  if (sender != nullptr) sender->setEnabled(true);
}

void TForm1::TRK_UploadClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  UploadTrackImage(kTrkUploadFile);
}

void TForm1::BitBtn1Click() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  char serial[16];
  // Nine zero-padded digits, for example 1234 gives "000001234"; the 16-byte buffer leaves room
  // beyond the nine digits.
  std::snprintf(serial, sizeof serial, "%09lu", static_cast<unsigned long>(connection.deviceSerialNo));
  const std::string name =
      TrackOwnerOf(connection.deviceUserName, connection.deviceSerialNo).userName + "_" + serial;
  const std::string kml = "TRK.kml";
  // The naming command is shown to the user before NameKmlTrack is called. A non-empty reason it
  // returns goes to the message log.
  ShowMessage(KmlNamingCommand(name, kml));
  const std::string why = NameKmlTrack(name, kml, *this);
  if (!why.empty()) AppendMemoLine(kml + " track not named: " + why);
}

}  // namespace zq37
