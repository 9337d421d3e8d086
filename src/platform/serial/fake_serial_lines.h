// SerialLines with no device behind it: keeps the state of RTS and DTR and
// a history of every open, close and line change, for tests. Like a real
// serial port on Linux, opening raises both lines, so a caller that forgets
// to drop them after opening is caught; unlike most drivers, closing leaves
// them as they are, so a caller that trusts the close to drop them is caught
// too. It can be told to fail the open or to refuse line control (as a
// pseudo-terminal does).
#pragma once

#include <string>
#include <vector>

#include "platform/serial/serial_lines.h"

namespace glacitype::serial {

class FakeSerialLines : public SerialLines {
 public:
  enum class Op { Open, OpenFailed, Close, Rts, Dtr };
  struct Event {
    Op op;
    bool on = false;       // the new line state for Rts and Dtr
    std::string device;    // for Open and OpenFailed
  };

  bool Open(const std::string& device, std::string& error) override;
  bool IsOpen() const override { return open; }
  bool SetRts(bool on) override;
  bool SetDtr(bool on) override;
  void Close() override;

  // Line events only, in order: (Op::Rts or Op::Dtr, state).
  std::vector<Event> LineHistory() const;

  // What the next opens and line operations do.
  bool failOpen = false;
  std::string failReason = "No such file or directory";
  bool refuseLines = false;

  // What the port looks like now.
  bool open = false;
  bool rts = false;
  bool dtr = false;
  std::string device;
  std::vector<Event> history;
};

}  // namespace glacitype::serial
