// The port list's upkeep: ports come and go as device nodes appear in /dev
// (a watch plugged in or out); a change there asks for a rescan, which the
// one-second timer or the opening of the list runs. A port that appears is
// announced; the text the user typed or picked stays.
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QPlainTextEdit>

#include "app/zqtest_main.h"
#include "link/port_description.h"

namespace zq37 {

namespace {

std::vector<std::string> ItemsOf(const QComboBox* box) {
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
  return items;
}

}  // namespace

void TForm1::WatchForDeviceChanges() {
  deviceWatcher_ = new QFileSystemWatcher(this);
  if (!deviceWatcher_->addPath("/dev")) {
    AppendMemoLine("RegisterDeviceNotification failed");
    AppendMemoLine("DoRegisterDeviceInterface failed\n");
  }
  connect(deviceWatcher_, &QFileSystemWatcher::directoryChanged, this, [this] { DeviceChanged(); });
}

void TForm1::SetPortScanner(std::function<std::optional<std::vector<std::string>>()> scan) {
  scanPorts_ = std::move(scan);
  // The new list replaces the start-up scan: nothing in it is news.
  RefreshPorts(true);
}

void TForm1::SelectPort(const QString& text) {
  const int index = ComboBox_COM->findText(text);
  if (index >= 0) {
    ComboBox_COM->setCurrentIndex(index);
  } else {
    ComboBox_COM->setEditText(text);
  }
}

void TForm1::RefreshPorts(bool firstScan) {
  PortScanInput input;
  input.currentItems = ItemsOf(ComboBox_COM);
  input.found = scanPorts_();
  input.previousScan = previousScan_;
  input.firstScan = firstScan;
  const PortScanResult result = RefreshPortList(input);
  const QString text = ComboBox_COM->currentText();
  ComboBox_COM->clear();
  for (const std::string& item : result.items) {
    ComboBox_COM->addItem(QString::fromStdString(item));
    // A port named by its path tells what is behind it and whether it can be
    // opened, as zq37 ports does.
    if (!item.empty() && item[0] == '/') {
      ComboBox_COM->setItemData(ComboBox_COM->count() - 1,
                                QString::fromStdString(DescribePort(item)), Qt::ToolTipRole);
    }
  }
  ComboBox_COM->setEditText(text);
  previousScan_ = result.items;
  for (const std::string& message : result.newPortMessages) ShowMessage(message);
}

void TForm1::Timer1Timer() {
  if (rescanRequested_ && rescanIdle_) {
    rescanIdle_ = false;
    rescanRequested_ = false;
    AppendMemoLine("Device changed, com ports rescaned!!!\n");
    RefreshPorts(false);
    for (int i = 0; i < ComboBox_COM->count(); ++i)
      Memo1->appendPlainText(ComboBox_COM->itemText(i));
    rescanIdle_ = true;
  }
  rescanRequested_ = false;
}

void TForm1::ComboBox_COMDropDown() {
  if (rescanRequested_) {
    RefreshPorts(false);
    if (ComboBox_COM->count() > 0) ComboBox_COM->setCurrentIndex(0);
  }
  rescanRequested_ = false;
}

}  // namespace zq37
