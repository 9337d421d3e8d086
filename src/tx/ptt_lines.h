// The transmitter's serial lines: RTS switches the transmitter (PTT), DTR
// keys it. Opens the port named in the station configuration without
// touching its speed or framing and leaves both lines down; a port that
// cannot be opened or cannot drive its lines is reported once per open, and
// every later line operation on it quietly does nothing, so transmission
// goes on by audio. It is the only code that raises or drops the lines:
// every close drops DTR, then RTS, itself, whatever the driver does, and
// while a port is open the line guard can drop them if the program dies.
// A re-open in the middle of a transmission puts the lines back where the
// transmission needs them, and raises nothing otherwise.
#pragma once

#include <map>
#include <string>

#include "common/form.h"
#include "common/station.h"
#include "platform/serial/serial_lines.h"

namespace glacitype {

class PttLines {
 public:
  PttLines(serial::SerialLines& lines, Form& form, Station& station);
  PttLines(const PttLines&) = delete;
  PttLines& operator=(const PttLines&) = delete;
  ~PttLines();

  // Opens `device` for the port name `name` (the command line's
  // --com NAME=DEVICE). Unmapped, "COM1" .. "COM4" are /dev/ttyS0 ..
  // /dev/ttyS3; a name starting with "/" is a device path; any other name
  // is opened as it stands.
  void SetComMap(const std::string& name, const std::string& device);
  // The device that the port name `name` opens.
  std::string DeviceFor(const std::string& name) const;

  // Opens the port named in PttPort and drops both lines. Sets PttPortOpen,
  // also when the open failed ("Cannot open COM Port").
  void OpenPttPort();
  void SetPttLine(bool on);   // RTS
  void SetKeyLine(bool on);   // DTR
  // The keying line follows a pixel or a Morse step: only a change of
  // KeyLineOn reaches the line.
  void FollowKeyLine(bool on);

  // The re-open rule of the Speed group and of start-up: only when PttPort
  // is not "NONE", close the port, then OpenPttPort. Then, while
  // TransmitActive, PTT goes back up and the keying line follows
  // KeyLineOn, so a re-open never drops a running transmission.
  void ReopenRule();
  // After the Set Up panel's OK: the re-open rule for a port, and for
  // "NONE" the port that was open is closed, since "NONE" drives no line,
  // and KeyLineOn is cleared.
  void ReopenAfterSetUp();
  // Drops DTR, then RTS, closes the port if one is open and clears
  // PttPortOpen.
  void ClosePttPort();
  // At program exit: ClosePttPort, so the transmitter is never left keyed.
  void Release();

  // True while an open port accepts line control.
  bool LinesDriven() const { return driven_; }

  // A rig keyed by its own command (Hamlib CAT or CM108) rather than by
  // serial lines: it has PTT alone, and it must answer.
  bool KeyedByRig() const { return !lines_.HasKeyLine(); }
  // Before Tx ON: true unless PTT goes to a rig that does not answer (one
  // warning, PTT stays off). A rig that could not be opened is tried again.
  bool ReadyToTransmit();
  // Once per played block of a transmission: false, with a warning, when
  // the rig no longer answers (its PTT is then let go); a rig that reports
  // PTT off while it should be on is warned of once per transmission.
  bool RigStillKeyed();
  // "Test PTT" of the radio settings, not while transmitting: PTT on, and
  // after the operator's wait, what the device says, then PTT off. Begin
  // returns an empty text when PTT went on, else why not.
  std::string BeginPttTest();
  std::string EndPttTest();

 private:
  void CloseLines();

  serial::SerialLines& lines_;
  Form& form_;
  Station& station_;
  std::map<std::string, std::string> comMap_;
  bool driven_ = false;
  bool mismatchWarned_ = false;
};

}  // namespace glacitype
