/*
 * Plays a serial port out of plain public fields: the methods obey the switches a test sets,
 * update the line state and append what happened to one shared history.
 */
#include "platform/serial/fake_serial_lines.h"

namespace glacitype::serial {

bool FakeSerialLines::Open(const std::string& name, std::string& error) {
  if (failOpen) {
    history.push_back({Op::OpenFailed, false, name});
    error = failReason;
    return false;
  }
  // Reopening records a Close under the old device name before the new Open.
  if (open) Close();
  open = true;
  device = name;
  // A tty raises RTS and DTR when it is opened.
  rts = true;
  dtr = true;
  history.push_back({Op::Open, true, name});
  return true;
}

bool FakeSerialLines::SetRts(bool on) {
  // A refused call changes neither the state nor the history.
  if (!open || refuseLines) return false;
  rts = on;
  history.push_back({Op::Rts, on, {}});
  return true;
}

bool FakeSerialLines::SetDtr(bool on) {
  if (!open || refuseLines) return false;
  dtr = on;
  history.push_back({Op::Dtr, on, {}});
  return true;
}

void FakeSerialLines::Close() {
  if (!open) return;
  open = false;
  history.push_back({Op::Close, false, device});
}

std::vector<FakeSerialLines::Event> FakeSerialLines::LineHistory() const {
  std::vector<Event> lines;
  for (const Event& e : history)
    if (e.op == Op::Rts || e.op == Op::Dtr) lines.push_back(e);
  return lines;
}

}  // namespace glacitype::serial
