// "Radio and Sound...": the dialog that edits the per-user radio and sound
// settings: how PTT is keyed, the rig (from Hamlib's own list, searchable
// by maker and model), its device and speed, the CM108 pin, the line
// polarity and the sound devices. "Test PTT" keys the transmitter for two
// seconds through the window's line owner and shows what the rig said.
// Every control has an accessible name and is reached by the keyboard.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "settings/radio_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace glacitype {

class RadioDialog : public QDialog {
 public:
  // testPtt keys with the given settings and returns the line to show.
  RadioDialog(const RadioSettings& settings, std::function<std::string(const RadioSettings&)> testPtt,
              QWidget* parent = nullptr);

  RadioSettings Settings() const;

  // For tests and for the screenshot.
  QComboBox* method() const { return method_; }
  QLineEdit* search() const { return search_; }
  QListWidget* models() const { return models_; }
  QComboBox* device() const { return device_; }
  QPushButton* testButton() const { return test_; }
  QLabel* testResult() const { return result_; }

 private:
  void Filter(const QString& text);
  void ShowMethod();
  void SelectModel(int model);

  std::function<std::string(const RadioSettings&)> testPtt_;
  QComboBox* method_ = nullptr;
  QLabel* methodNote_ = nullptr;
  QLineEdit* search_ = nullptr;
  QListWidget* models_ = nullptr;
  QComboBox* device_ = nullptr;
  QComboBox* speed_ = nullptr;
  QSpinBox* gpio_ = nullptr;
  QCheckBox* invertRts_ = nullptr;
  QCheckBox* invertDtr_ = nullptr;
  QComboBox* input_ = nullptr;
  QComboBox* output_ = nullptr;
  QPushButton* test_ = nullptr;
  QLabel* result_ = nullptr;
};

// Serial devices for the device box: those under /dev/serial/by-id first
// (their names stay the same across reboots), then the plain USB ones and
// the hidraw devices of CM108 interfaces.
QStringList SerialDeviceChoices();

}  // namespace glacitype
