/*
 * Shows the grab settings as a form and reads them back. The constructor copies the given settings
 * into the controls, and Settings() builds a fresh copy from whatever they hold at that moment. OK
 * and Cancel only close the dialog with a result, so the caller must check it before taking
 * Settings().
 */
#include "app/grabs_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "settings/grab_settings.h"

namespace glacitype {

namespace {

// Paths are held as bytes in the file system's encoding, so both directions use QFile's
// conversion; toStdString alone would always give UTF-8.
QString FromPath(const std::string& path) { return QFile::decodeName(path.c_str()); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QSpinBox* MakeSpin(QWidget* parent, const char* name, int min, int max, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  // The range must come before the value: a new spin box stops at 99, so a value of 120 set first
  // would be cut to 99. A value outside min..max is moved to the nearer end.
  spin->setRange(min, max);
  spin->setValue(value);
  return spin;
}

}  // namespace

GrabsDialog::GrabsDialog(const GrabSettings& s, QWidget* parent) : QDialog(parent) {
  setObjectName("GrabsDialog");
  setWindowTitle("Grabs");
  automatic_ = new QCheckBox("Automatic grabs", this);
  automatic_->setObjectName("Automatic");
  automatic_->setChecked(s.automatic);
  interval_ = MakeSpin(this, "Interval", kMinGrabInterval, kMaxGrabInterval, s.intervalMinutes);
  folder_ = new QLineEdit(FromPath(s.folder), this);
  folder_->setObjectName("Folder");
  auto* browse = new QPushButton("Browse...", this);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getExistingDirectory(this, "Grab folder", folder_->text());
    // Cancelling the folder chooser returns an empty string, which must not wipe the folder
    // already entered.
    if (!chosen.isEmpty()) folder_->setText(chosen);
  });
  keepDays_ = MakeSpin(this, "KeepDays", kMinKeepDays, kMaxKeepDays, s.keepDays);
  command_ = new QLineEdit(FromPath(s.onGrab), this);
  command_->setObjectName("OnGrab");
  command_->setPlaceholderText("a program, given the grab's path");

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folder_);
  folderRow->addWidget(browse);
  auto* form = new QFormLayout(this);
  form->addRow(automatic_);
  form->addRow("Every (minutes)", interval_);
  form->addRow("Folder", folderRow);
  form->addRow("Keep (days)", keepDays_);
  form->addRow("Command after each grab", command_);
  interval_->setAccessibleName("Every (minutes)");
  folder_->setAccessibleName("Folder");
  keepDays_->setAccessibleName("Keep (days)");
  command_->setAccessibleName("Command after each grab");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

GrabSettings GrabsDialog::Settings() const {
  GrabSettings s;
  s.automatic = automatic_->isChecked();
  s.intervalMinutes = interval_->value();
  s.folder = ToPath(folder_->text().trimmed());
  // A folder left blank, or holding only spaces, becomes the default one; a blank command stays
  // empty.
  if (s.folder.empty()) s.folder = DefaultGrabFolder();
  s.keepDays = keepDays_->value();
  s.onGrab = ToPath(command_->text().trimmed());
  return s;
}

}  // namespace glacitype
