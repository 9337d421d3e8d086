#include "tx/ptt_lines.h"

#include "platform/serial/line_guard.h"

namespace glacitype {

namespace {

constexpr const char* kCannotOpen = "Cannot open COM Port";
constexpr const char* kCannotDrive =
    "PTT and keying lines cannot be driven on this port\nTransmission goes on by audio only";
constexpr const char* kRigNoAnswer = "The rig does not answer\nNothing is transmitted";
constexpr const char* kRigLost = "The rig stopped answering\nThe transmission is stopped";
constexpr const char* kRigPttOff = "The rig reports PTT off during the transmission";

}  // namespace

PttLines::PttLines(serial::SerialLines& lines, Form& form, Station& station)
    : lines_(lines), form_(form), station_(station) {}

PttLines::~PttLines() { CloseLines(); }

void PttLines::SetComMap(const std::string& name, const std::string& device) {
  comMap_[name] = device;
}

std::string PttLines::DeviceFor(const std::string& name) const {
  if (auto it = comMap_.find(name); it != comMap_.end()) return it->second;
  if (name.size() == 4 && name.compare(0, 3, "COM") == 0 && name[3] >= '1' && name[3] <= '4')
    return std::string("/dev/ttyS") + static_cast<char>(name[3] - 1);
  return name;
}

void PttLines::OpenPttPort() {
  driven_ = false;
  std::string error;
  if (!lines_.Open(DeviceFor(station_.config.PttPort), error)) {
    form_.Warning(KeyedByRig() ? "Cannot open the rig: " + error : kCannotOpen);
    station_.PttPortOpen = 1;
    return;
  }
  serial::ArmLineGuard(lines_.EmergencyDrop());
  if (KeyedByRig()) {
    driven_ = lines_.SetRts(false);
    if (!driven_) form_.Warning(kRigNoAnswer);
  } else {
    // A tty comes up with both lines raised; the transmitter must not be
    // switched on just because the port was opened.
    const bool dtr = lines_.SetDtr(false);
    const bool rts = lines_.SetRts(false);
    driven_ = dtr && rts;
    if (!driven_) form_.Warning(kCannotDrive);
  }
  station_.PttPortOpen = 1;
}

void PttLines::SetPttLine(bool on) {
  if (driven_) lines_.SetRts(on);
}

void PttLines::SetKeyLine(bool on) {
  if (driven_ && !KeyedByRig()) lines_.SetDtr(on);
}

void PttLines::FollowKeyLine(bool on) {
  if (station_.KeyLineOn == (on ? 1 : 0)) return;
  SetKeyLine(on);
  station_.KeyLineOn = on ? 1 : 0;
}

bool PttLines::ReadyToTransmit() {
  if (station_.config.HasNoPort() || !KeyedByRig()) return true;
  std::string error;
  if (!lines_.IsOpen() && lines_.Open(DeviceFor(station_.config.PttPort), error)) {
    serial::ArmLineGuard(lines_.EmergencyDrop());
    driven_ = true;
    station_.PttPortOpen = 1;
  }
  if (lines_.IsOpen() && lines_.ReadPtt() != serial::PttReading::Lost) {
    driven_ = true;
    mismatchWarned_ = false;
    return true;
  }
  form_.Warning(kRigNoAnswer);
  return false;
}

std::string PttLines::BeginPttTest() {
  if (station_.TransmitActive) return "Not while transmitting";
  if (station_.config.HasNoPort()) return "Set Up has PTT Function NONE";
  if (!driven_) return "PTT cannot be driven: see the warning of the port or rig";
  SetPttLine(true);
  return {};
}

std::string PttLines::EndPttTest() {
  const serial::PttReading ptt = lines_.ReadPtt();
  SetPttLine(false);
  switch (ptt) {
    case serial::PttReading::On: return "The rig reported PTT on";
    case serial::PttReading::Off: return "The rig reported PTT off";
    case serial::PttReading::Lost: return "The rig does not answer";
    case serial::PttReading::Unknown: break;
  }
  return "PTT was on for two seconds; this interface cannot report it";
}

bool PttLines::RigStillKeyed() {
  if (!driven_ || !KeyedByRig()) return true;
  const serial::PttReading ptt = lines_.ReadPtt();
  if (ptt == serial::PttReading::Lost) {
    ClosePttPort();
    form_.Warning(kRigLost);
    return false;
  }
  if (ptt == serial::PttReading::Off && !mismatchWarned_) {
    mismatchWarned_ = true;
    form_.Warning(kRigPttOff);
  }
  return true;
}

void PttLines::CloseLines() {
  if (!lines_.IsOpen()) return;
  // Drivers differ in what a close does to the lines: drop them here,
  // keying first.
  lines_.SetDtr(false);
  lines_.SetRts(false);
  serial::DisarmLineGuard();
  lines_.Close();
}

void PttLines::ClosePttPort() {
  CloseLines();
  station_.PttPortOpen = 0;
  driven_ = false;
}

void PttLines::ReopenRule() {
  if (station_.config.HasNoPort()) return;
  ClosePttPort();
  OpenPttPort();
  // The open dropped both lines; a transmission in progress keeps its PTT,
  // and its keying line stays where the refill or the Morse steps left it.
  if (station_.TransmitActive) {
    SetPttLine(true);
    if (station_.KeyLineOn) SetKeyLine(true);
  }
}

void PttLines::ReopenAfterSetUp() {
  if (!station_.config.HasNoPort()) {
    ReopenRule();
    return;
  }
  ClosePttPort();
  // The keying line is down and no pixel will drive it until a port comes
  // back; a stale record would raise it at that re-open.
  station_.KeyLineOn = 0;
}

void PttLines::Release() { ClosePttPort(); }

}  // namespace glacitype
