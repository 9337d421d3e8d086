/*
 * Builds the Morse identification of a callsign in memory and saves it as a WAV file. RunIdent
 * takes the arguments, has the tone blocks built first because the identification is shaped with
 * their ShortRamp, then copies out the blocks that are played. The counts are printed only after
 * the file has been written.
 */
#include "cli/ident.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "common/station.h"
#include "platform/files/command_files.h"
#include "platform/wave/wav_file.h"
#include "tx/morse.h"
#include "tx/tone_blocks.h"

namespace glacitype {

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "glacitype ident: %s\n", message.c_str());
  return 2;
}

}  // namespace

int RunIdent(const std::vector<std::string>& args) {
  std::optional<std::string> callsign;
  std::optional<std::string> out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option without a value after it fails this test and is reported as unexpected.
    if ((a == "--callsign" || a == "-o") && i + 1 < args.size()) {
      (a == "-o" ? out : callsign) = args[++i];
    } else {
      return Fail("unexpected argument '" + a + "'; usage: glacitype ident --callsign CALL -o OUT.wav");
    }
  }
  if (!callsign || !out || out->empty())
    return Fail("usage: glacitype ident --callsign CALL -o OUT.wav");
  if (callsign->size() > StationConfig::kMaxCallsign)
    return Fail("the callsign has more than 14 characters");

  // About 250 KiB of waveform: kept off the stack.
  auto blocks = std::make_unique<ToneBlocks>();
  auto ident = std::make_unique<CwIdent>();
  BuildToneBlocks(*blocks);
  BuildCwIdent(*callsign, blocks->ShortRamp, *ident);

  // Blocks are counted from 0 to CwBlockCount inclusive, hence the one more: a CwBlockCount of 3
  // gives 4 x 4096 = 16384 samples.
  const std::size_t played = static_cast<std::size_t>(ident->CwBlockCount + 1) * kBlockSamples;
  const std::vector<std::int16_t> samples(ident->CwIdentWaveform.begin(), ident->CwIdentWaveform.begin() + played);
  std::string error;
  if (!wave::WriteWav(*out, samples, error)) return Fail(error);

  // A cut identification is only a notice: the file is already written and the result is still 0.
  if (ident->cut) std::fprintf(stderr, "glacitype ident: the callsign is too long for the identification\n");
  // With the waveform on standard output the counts go to standard error.
  std::fprintf(*out == files::kStandardOutput ? stderr : stdout, "samples %u\nCwBlockCount %d\nkeying steps %u\n",
               ident->sampleCount, ident->CwBlockCount, ident->CwStepCount);
  return 0;
}

}  // namespace glacitype
