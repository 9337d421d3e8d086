#include "cli/analyse.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <sndfile.h>

#include "common/audio_block.h"
#include "common/memory_form.h"
#include "common/station.h"
#include "platform/wave/wav_file.h"
#include "rx/receiver.h"
#include "rx/record_sink.h"

namespace glacitype {
namespace {

constexpr std::size_t kMaxRecords = 7294;  // a full recording, about 45 minutes
constexpr std::size_t kRecordBytes = 4 * kColumnElements;

int Fail(const std::string& line) {
  std::fprintf(stderr, "glacitype analyse: %s\n", line.c_str());
  return 2;
}

// Appends each column as 256 little-endian IEEE 754 singles.
class FileSink : public RecordSink {
 public:
  explicit FileSink(std::FILE* f) : f_(f) {}
  void AppendRecord(const SpectrumColumn& column) override {
    unsigned char bytes[kRecordBytes];
    for (std::size_t j = 0; j < column.size(); ++j) {
      const std::uint32_t v = std::bit_cast<std::uint32_t>(column[j]);
      for (std::size_t b = 0; b < 4; ++b) bytes[4 * j + b] = static_cast<unsigned char>(v >> (8 * b));
    }
    if (std::fwrite(bytes, 1, sizeof bytes, f_) != sizeof bytes) failed_ = true;
  }
  bool Failed() const { return failed_; }

 private:
  std::FILE* f_;
  bool failed_ = false;
};

}  // namespace

int RunAnalyse(const std::vector<std::string>& args) {
  std::string in, out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size() && out.empty()) {
      out = args[++i];
    } else if (in.empty() && !args[i].empty() && args[i][0] != '-') {
      in = args[i];
    } else {
      return Fail("usage: glacitype analyse IN.wav -o store.dat");
    }
  }
  if (in.empty() || out.empty()) return Fail("usage: glacitype analyse IN.wav -o store.dat");

  // The file is checked as a whole first, then read one block at a time:
  // a full recording is 60 MB of samples, and holding it all would cost more
  // than analysing it.
  std::string error;
  if (!wave::CheckWav(in, error)) return Fail(error);
  SF_INFO info{};
  SNDFILE* wav = sf_open(in.c_str(), SFM_READ, &info);
  if (!wav) return Fail(in + ": " + sf_strerror(nullptr));

  // The same receiver as the window's, on a form kept in memory.
  MemoryForm form;
  Station station;
  auto rx = std::make_unique<Receiver>(form, station);
  rx->ConfigureAnalyser({});
  rx->StartupDisplays();

  const std::string tmp = out + ".part";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    sf_close(wav);
    return Fail(out + ": cannot be written");
  }
  FileSink sink(f);
  AudioBlock block;
  const std::size_t blocks =
      std::min(static_cast<std::size_t>(info.frames) / kBlockSamples, kMaxRecords);
  bool cut = false;
  for (std::size_t b = 0; b < blocks && !sink.Failed() && !cut; ++b) {
    cut = sf_read_short(wav, block.data(), kBlockSamples) != static_cast<sf_count_t>(kBlockSamples);
    if (!cut) rx->ReceiveStep(block, &sink);
  }
  sf_close(wav);
  const bool closed = std::fclose(f) == 0;
  if (cut) {
    std::remove(tmp.c_str());
    return Fail(in + ": truncated WAV file");
  }
  if (sink.Failed() || !closed || std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::remove(tmp.c_str());
    return Fail(out + ": cannot be written");
  }
  return 0;
}

}  // namespace glacitype
