// A station's transmit side with no window, no sound card and no port: the
// window's own transmit objects over a memory form, virtual sound devices
// and a fake serial port, started up as the window starts them. `send`
// writes what it plays; tests and the fuzzing harness watch it.
#pragma once

#include <string>

#include "audio/audio_input.h"
#include "audio/audio_output.h"
#include "common/memory_form.h"
#include "common/station.h"
#include "platform/serial/fake_serial_lines.h"
#include "platform/wave/virtual_wave.h"
#include "tx/cw_sender.h"
#include "tx/morse.h"
#include "tx/ptt_lines.h"
#include "tx/sequencer.h"
#include "tx/tone_blocks.h"

namespace glacitype {

struct VirtualTransmitter {
  // A port other than NONE is the fake port, opened.
  VirtualTransmitter(int speed, const std::string& callsign, const std::string& port) {
    station.LiveView = 1;
    station.ColumnRepeatCount = 1u << speed;
    station.config.callsign = callsign;
    station.config.PttPort = port;
    BuildToneBlocks(blocks);
    BuildCwIdent(callsign, blocks.ShortRamp, ident);
    input.OpenAudioInput(kSampleRate);
    output.OpenAudioOutput(kSampleRate);
    if (port != kNoPort) {
      lines.SetComMap(port, "fake-port");
      lines.OpenPttPort();
    }
  }

  Station station;
  MemoryForm form;
  wave::VirtualWaveIn waveIn;
  wave::VirtualWaveOut waveOut;
  AudioInput input{waveIn, station};
  AudioOutput output{waveOut, station};
  ToneBlocks blocks;
  CwIdent ident;
  TxPixelQueue queue;
  serial::FakeSerialLines serialLines;
  PttLines lines{serialLines, form, station};
  CwSender cw{form, station, ident, output, lines};
  TransmitSequencer sequencer{form, station, input, output, blocks, ident, queue, lines, cw};
};

}  // namespace glacitype
