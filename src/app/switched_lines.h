// The line backend of the run as the line owner sees it: one SerialLines
// whose backend the radio settings may replace (serial lines, a rig's CAT
// command, a CM108 pin). The owner closes the port, dropping its lines,
// before the backend is replaced, and opens it again after.
#pragma once

#include <memory>

#include "platform/serial/serial_lines.h"

namespace glacitype {

class SwitchedLines : public serial::SerialLines {
 public:
  explicit SwitchedLines(serial::SerialLines& first) : current_(&first) {}

  // Only while the port is closed.
  void Replace(std::unique_ptr<serial::SerialLines> next) {
    owned_ = std::move(next);
    current_ = owned_.get();
  }

  bool Open(const std::string& device, std::string& error) override { return current_->Open(device, error); }
  bool IsOpen() const override { return current_->IsOpen(); }
  bool SetRts(bool on) override { return current_->SetRts(on); }
  bool SetDtr(bool on) override { return current_->SetDtr(on); }
  void Close() override { current_->Close(); }
  bool HasKeyLine() const override { return current_->HasKeyLine(); }
  serial::PttReading ReadPtt() override { return current_->ReadPtt(); }
  double ReadFrequency() override { return current_->ReadFrequency(); }
  serial::LineDrop EmergencyDrop() const override { return current_->EmergencyDrop(); }

 private:
  serial::SerialLines* current_;
  std::unique_ptr<serial::SerialLines> owned_;
};

}  // namespace glacitype
