// File > "Grabs...": the automatic grabs' settings (on or off, interval,
// folder, days to keep, the command after each grab). It edits a copy;
// the window saves and applies it when OK is pressed.
#pragma once

#include <QDialog>

#include "grab/grab_schedule.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace glacitype {

class GrabsDialog : public QDialog {
  Q_OBJECT

 public:
  GrabsDialog(const GrabSettings& settings, QWidget* parent);
  GrabSettings Settings() const;

 private:
  QCheckBox* automatic_;
  QSpinBox* interval_;
  QLineEdit* folder_;
  QSpinBox* keepDays_;
  QLineEdit* command_;
};

}  // namespace glacitype
