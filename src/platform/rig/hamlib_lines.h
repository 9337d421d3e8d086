// The transmitter's PTT through Hamlib: the rig's own CAT command (any rig
// Hamlib knows, or a rigctld on the network), or the GPIO pin of a CM108
// sound interface. There is no keying line: the Hell pixels and the Morse
// identification go by tone alone. PTT is read back where the rig can say
// it, and a rig that stops answering is reported by the next call.
#pragma once

#include <string>
#include <vector>

#include "platform/serial/serial_lines.h"

struct s_rig;

namespace glacitype::rig {

struct RigSetup {
  bool cm108 = false;   // PTT on a CM108 GPIO pin in place of the rig's command
  int model = 2;        // Hamlib's model number (CAT)
  std::string device;   // CAT: serial device or host:port; CM108: the hidraw device; empty: Hamlib's default
  int speed = 0;        // baud; 0: the rig's default
  int gpio = 3;         // CM108: GPIO1 .. GPIO8
};

class HamlibLines : public serial::SerialLines {
 public:
  explicit HamlibLines(RigSetup setup);
  HamlibLines(const HamlibLines&) = delete;
  HamlibLines& operator=(const HamlibLines&) = delete;
  ~HamlibLines() override { Close(); }

  // Opens the rig of the setup (the port name only says that PTT is
  // wanted) and checks that it answers.
  bool Open(const std::string& port, std::string& error) override;
  bool IsOpen() const override { return rig_ != nullptr; }
  bool SetRts(bool on) override;               // PTT
  bool SetDtr(bool) override { return false; }
  bool HasKeyLine() const override { return false; }
  serial::PttReading ReadPtt() override;
  double ReadFrequency() override;
  // PTT off, then the rig is let go.
  void Close() override;
  // For the exit and crash handlers: PTT off by the cheapest road there is.
  // A rigctld and a CM108 get the off command written on the open
  // descriptor (a signal-safe write); another rig gets Hamlib's own
  // command, best effort, with an alarm in case the rig never answers.
  serial::LineDrop EmergencyDrop() const override;

 private:
  RigSetup setup_;
  s_rig* rig_ = nullptr;
};

struct RigModel {
  int model;
  std::string maker;
  std::string name;
};
// Every rig model Hamlib knows, by maker, then model name.
std::vector<RigModel> ListRigModels();

}  // namespace glacitype::rig
