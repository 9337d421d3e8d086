// The two control lines of a serial port: RTS (PTT) and DTR (keying).
// Opening never changes the port's speed or framing and no data is sent.
#pragma once

#include <string>

namespace glacitype::serial {

class SerialLines {
 public:
  virtual ~SerialLines() = default;
  // Opens the device; on failure returns false and sets error.
  virtual bool Open(const std::string& device, std::string& error) = 0;
  virtual bool IsOpen() const = 0;
  // Raise (true) or drop (false) one line, leaving the other as it is.
  // False when the port refuses line control (a pseudo-terminal, say) or
  // no port is open.
  virtual bool SetRts(bool on) = 0;
  virtual bool SetDtr(bool on) = 0;
  virtual void Close() = 0;
};

}  // namespace glacitype::serial
