/*
 * Fills a set of controls from a RadioSettings value in the constructor and builds a fresh
 * RadioSettings from them on request, so the caller decides what becomes of the result.
 * SelectModel and Filter work on the rig list, and ShowMethod enables the controls that the chosen
 * PTT method uses. The Test PTT button sends the same Settings() result to the callback, so a test
 * runs with what the dialog shows at that moment, before OK is pressed.
 */
#include "app/radio_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/rig/hamlib_lines.h"
#include "platform/wave/soundcard_wave.h"

namespace glacitype {

namespace {

// The model number rides on the list item, so the shown text can serve the search alone and need
// not be parsed.
constexpr int kModelRole = Qt::UserRole;
constexpr int kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};   // baud
// Stands for an empty string in the settings: shown when the stored name is empty, and turned back
// into an empty name by Settings().
const char* const kDefaultDevice = "(default)";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The box is editable so that a stored name missing from the list, such as an unplugged device,
// still shows and survives OK. On a box that is not editable, setCurrentText would ignore a name
// it cannot find. The layout gives the box its parent later.
QComboBox* SoundBox(const std::vector<wave::AudioDevice>& devices, bool input, const std::string& chosen) {
  auto* box = new QComboBox;
  box->setEditable(true);
  box->addItem(kDefaultDevice);
  for (const wave::AudioDevice& d : devices)
    if (d.input == input) box->addItem(Q(d.description));
  box->setCurrentText(chosen.empty() ? QString(kDefaultDevice) : Q(chosen));
  return box;
}

}  // namespace

QStringList SerialDeviceChoices() {
  QStringList choices;
  // QDir::System is needed because device nodes are not regular files, which is what QDir::Files
  // selects. One adapter may appear twice, here and under its plain name below.
  for (const QFileInfo& f : QDir("/dev/serial/by-id").entryInfoList(QDir::System | QDir::Files, QDir::Name))
    choices << f.absoluteFilePath();
  for (const QString& f : QDir("/dev").entryList({"ttyUSB*", "ttyACM*", "hidraw*"}, QDir::System, QDir::Name))
    choices << "/dev/" + f;
  return choices;
}

RadioDialog::RadioDialog(const RadioSettings& s, std::function<std::string(const RadioSettings&)> testPtt,
                         QWidget* parent)
    : QDialog(parent), testPtt_(std::move(testPtt)) {
  setWindowTitle("Radio and Sound");
  setAccessibleName("Radio and Sound");

  method_ = new QComboBox;
  method_->addItems({"Serial port lines (RTS and DTR)", "Rig's CAT command (Hamlib)",
                     "CM108 sound interface GPIO (Hamlib)"});
  // The entries above must stay in the order of PttMethod's values, since the index is cast to the
  // enum and back.
  method_->setCurrentIndex(static_cast<int>(s.ptt));
  methodNote_ = new QLabel;
  methodNote_->setWordWrap(true);

  search_ = new QLineEdit;
  search_->setPlaceholderText("Maker or model");
  search_->setClearButtonEnabled(true);
  models_ = new QListWidget;
  for (const rig::RigModel& m : rig::ListRigModels()) {
    auto* item = new QListWidgetItem(QString("%1 %2 (%3)").arg(Q(m.maker), Q(m.name)).arg(m.model), models_);
    item->setData(kModelRole, m.model);
  }
  // A number that is not in the list leaves no row chosen here, and Settings() then keeps the
  // default rigModel.
  SelectModel(s.rigModel);

  device_ = new QComboBox;
  device_->setEditable(true);
  device_->addItem(kDefaultDevice);
  device_->addItems(SerialDeviceChoices());
  device_->setCurrentText(s.rigDevice.empty() ? QString(kDefaultDevice) : Q(s.rigDevice));

  speed_ = new QComboBox;
  speed_->addItem("Rig default", 0);
  for (int baud : kSpeeds) speed_->addItem(QString::number(baud), baud);
  // findData gives -1 for a speed not offered, and max turns that into row 0. A stored 300 would
  // show as "Rig default" and be read back as 0.
  speed_->setCurrentIndex(std::max(0, speed_->findData(s.rigSpeed)));

  gpio_ = new QSpinBox;
  gpio_->setRange(kMinCm108Gpio, kMaxCm108Gpio);
  gpio_->setPrefix("GPIO");
  gpio_->setValue(s.cm108Gpio);

  invertRts_ = new QCheckBox("&Invert RTS (PTT on when low)");
  invertRts_->setChecked(s.invertRts);
  invertDtr_ = new QCheckBox("Invert &DTR (key on when low)");
  invertDtr_->setChecked(s.invertDtr);

  const std::vector<wave::AudioDevice> devices = wave::AudioDevices();
  input_ = SoundBox(devices, true, s.inputDevice);
  output_ = SoundBox(devices, false, s.outputDevice);

  test_ = new QPushButton("&Test PTT");
  result_ = new QLabel;
  result_->setWordWrap(true);

  auto* form = new QFormLayout;
  // The buddy makes the label's & letter move the focus to the control.
  const auto row = [form](const char* label, QWidget* w, const char* name) {
    auto* l = new QLabel(label);
    l->setBuddy(w);
    form->addRow(l, w);
    w->setAccessibleName(name);
  };
  row("&PTT by", method_, "PTT by");
  form->addRow(methodNote_);
  methodNote_->setAccessibleName("PTT note");
  row("&Search rigs", search_, "Search rigs");
  row("Rig &model", models_, "Rig model");
  row("D&evice", device_, "Device");
  row("Serial s&peed", speed_, "Serial speed");
  row("CM108 &GPIO", gpio_, "CM108 GPIO");
  form->addRow(invertRts_);
  invertRts_->setAccessibleName("Invert RTS");
  form->addRow(invertDtr_);
  invertDtr_->setAccessibleName("Invert DTR");
  row("Sound &input", input_, "Sound input");
  row("Sound &output", output_, "Sound output");
  form->addRow(test_, result_);
  test_->setAccessibleName("Test PTT");
  result_->setAccessibleName("Test PTT result");

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setAccessibleName("OK");
  buttons->button(QDialogButtonBox::Cancel)->setAccessibleName("Cancel");
  auto* note = new QLabel("Sound devices change at the next start.");
  note->setAccessibleName("Sound device note");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(search_, &QLineEdit::textChanged, this, &RadioDialog::Filter);
  connect(method_, &QComboBox::currentIndexChanged, this, &RadioDialog::ShowMethod);
  connect(test_, &QPushButton::clicked, this, [this] {
    test_->setEnabled(false);
    result_->setText("PTT on for two seconds...");
    // The callback runs inside this click, before control returns to the event loop, so the notice
    // is painted now and not left for a later paint event.
    result_->repaint();
    result_->setText(Q(testPtt_ ? testPtt_(Settings()) : std::string()));
    test_->setEnabled(true);
  });
  // The method was set before its signal was connected, so the first enabling has to be done by
  // hand.
  ShowMethod();
}

void RadioDialog::SelectModel(int model) {
  for (int i = 0; i < models_->count(); ++i)
    if (models_->item(i)->data(kModelRole).toInt() == model) {
      models_->setCurrentRow(i);
      models_->scrollToItem(models_->item(i));
      return;
    }
}

// Every typed word must occur somewhere in the item's text, in any order and case. The text ends
// with the model number, so a number finds a rig too. An empty search has no words, which all_of
// counts as a match, and shows the whole list.
void RadioDialog::Filter(const QString& text) {
  const QStringList words = text.split(' ', Qt::SkipEmptyParts);
  QListWidgetItem* first = nullptr;
  for (int i = 0; i < models_->count(); ++i) {
    QListWidgetItem* item = models_->item(i);
    const bool match = std::all_of(words.begin(), words.end(), [item](const QString& w) {
      return item->text().contains(w, Qt::CaseInsensitive);
    });
    item->setHidden(!match);
    if (match && !first) first = item;
  }
  // The chosen model stays chosen while it is shown; else the first match.
  QListWidgetItem* current = models_->currentItem();
  // When nothing matches, the current item stays chosen though hidden, and Settings() still
  // returns it.
  if ((!current || current->isHidden()) && first) models_->setCurrentItem(first);
}

// Disabled controls keep their contents and Settings() reads them all the same, so switching the
// method to and fro loses nothing.
void RadioDialog::ShowMethod() {
  const auto method = static_cast<PttMethod>(method_->currentIndex());
  const bool cat = method == PttMethod::Cat;
  const bool serial = method == PttMethod::Serial;
  search_->setEnabled(cat);
  models_->setEnabled(cat);
  speed_->setEnabled(cat);
  device_->setEnabled(!serial);
  gpio_->setEnabled(method == PttMethod::Cm108);
  invertRts_->setEnabled(serial);
  invertDtr_->setEnabled(serial);
  methodNote_->setText(serial ? "PTT on RTS, keying on DTR of the Set Up port."
                              : "PTT only: the Hell pixels and the Morse identification go by tone alone. "
                                "Set Up's port NONE switches PTT off.");
}

RadioSettings RadioDialog::Settings() const {
  RadioSettings s;
  s.ptt = static_cast<PttMethod>(method_->currentIndex());
  if (const QListWidgetItem* item = models_->currentItem()) s.rigModel = item->data(kModelRole).toInt();
  const QString device = device_->currentText().trimmed();
  // A box cleared by hand gives an empty name as well, the same as the default entry.
  s.rigDevice = device == kDefaultDevice ? std::string() : device.toStdString();
  s.rigSpeed = speed_->currentData().toInt();
  s.cm108Gpio = gpio_->value();
  s.invertRts = invertRts_->isChecked();
  s.invertDtr = invertDtr_->isChecked();
  const auto sound = [](const QComboBox* box) {
    const QString name = box->currentText().trimmed();
    return name == kDefaultDevice ? std::string() : name.toStdString();
  };
  s.inputDevice = sound(input_);
  s.outputDevice = sound(output_);
  return s;
}

}  // namespace glacitype
