// SerialLines on a POSIX tty: the device is opened for reading and writing,
// without becoming the controlling terminal and without waiting for carrier,
// for this program alone (TIOCEXCL and an exclusive lock). Of its termios
// settings only HUPCL is set (cleared where a line is inverted), so speed
// and framing stay as they were. RTS and DTR are switched one at a time
// with TIOCMBIS / TIOCMBIC, which leave the other line alone; an inverted
// line is "on" when dropped.
#pragma once

#include <string>

#include "platform/serial/serial_lines.h"

namespace glacitype::serial {

class PosixSerialLines : public SerialLines {
 public:
  explicit PosixSerialLines(LinePolarity polarity = {}) : polarity_(polarity) {}
  PosixSerialLines(const PosixSerialLines&) = delete;
  PosixSerialLines& operator=(const PosixSerialLines&) = delete;
  ~PosixSerialLines() override { Close(); }

  // Only a character device is accepted: any other file is refused, so a
  // mistyped port name never opens an ordinary file.
  bool Open(const std::string& device, std::string& error) override;
  bool IsOpen() const override { return fd_ >= 0; }
  bool SetRts(bool on) override;
  bool SetDtr(bool on) override;
  void Close() override;
  LineDrop EmergencyDrop() const override;

 private:
  bool SetLine(int bit, bool on);
  LinePolarity polarity_;
  int fd_ = -1;
};

}  // namespace glacitype::serial
