// The two control lines of a serial port: RTS (PTT) and DTR (keying).
// Opening never changes the port's speed or framing and no data is sent.
#pragma once

#include <string>

namespace glacitype::serial {

// What a device says of its PTT.
enum class PttReading { On, Off, Unknown, Lost };

// What a dying program may still do to unkey the transmitter: `drop` uses
// async-signal-safe calls alone, on the descriptor `fd` that the backend
// holds, and drops DTR, then RTS. Empty when there is nothing to drop.
struct LineDrop {
  void (*drop)(int fd) = nullptr;
  int fd = -1;
};

// Interfaces that key the transmitter while a line is low: for them "on"
// is the line dropped and "off" the line raised.
struct LinePolarity {
  bool invertRts = false;
  bool invertDtr = false;
};

// The transmitter's PTT and keying lines. Backends: a serial port's RTS and
// DTR, and a rig keyed through Hamlib (platform/rig), which has PTT alone.
class SerialLines {
 public:
  virtual ~SerialLines() = default;
  // Opens the device; on failure (also when another program holds it)
  // returns false and sets error.
  virtual bool Open(const std::string& device, std::string& error) = 0;
  virtual bool IsOpen() const = 0;
  // Raise (true) or drop (false) one line, leaving the other as it is.
  // False when the port refuses line control (a pseudo-terminal, say) or
  // no port is open.
  virtual bool SetRts(bool on) = 0;
  virtual bool SetDtr(bool on) = 0;
  // Closes as it stands: the caller drops the lines first.
  virtual void Close() = 0;

  // False where there is no keying line (a rig keyed by its own command or
  // by a CM108 pin): the pixels and the Morse identification then go by
  // tone alone.
  virtual bool HasKeyLine() const { return true; }
  // PTT as the device reports it: Unknown where it cannot say (serial lines
  // are not read back), Lost once it no longer answers.
  virtual PttReading ReadPtt() { return PttReading::Unknown; }
  // The rig's dial frequency in Hz; 0 where there is no rig to ask.
  virtual double ReadFrequency() { return 0; }
  // Valid while the port is open; a backend that can do nothing from a
  // signal handler leaves it empty.
  virtual LineDrop EmergencyDrop() const { return {}; }
};

}  // namespace glacitype::serial
