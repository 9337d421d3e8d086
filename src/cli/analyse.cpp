#include "cli/analyse.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sndfile.h>
#include <unistd.h>

#include "common/audio_block.h"
#include "common/memory_form.h"
#include "common/station.h"
#include "platform/files/command_files.h"
#include "platform/wave/wav_file.h"
#include "recording/record_file.h"
#include "rx/receiver.h"
#include "rx/record_sink.h"

namespace glacitype {
namespace {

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
    if (error_ == 0 && std::fwrite(bytes, 1, sizeof bytes, f_) != sizeof bytes) error_ = errno;
  }
  // The errno of the first failed write, 0 while all went well.
  int Error() const { return error_; }

 private:
  std::FILE* f_;
  int error_ = 0;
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

  // Read one block at a time: a full recording is 60 MB of samples, and
  // holding it all would cost more than analysing it.
  std::string error, notice;
  SF_INFO info{};
  SNDFILE* wav = wave::OpenWav(in, info, error, &notice);
  if (!wav) return Fail(error);
  files::OutputFile output;
  if (!output.Open(out, in, error)) {
    sf_close(wav);
    return Fail(error);
  }
  if (!notice.empty()) std::fprintf(stderr, "glacitype analyse: %s\n", notice.c_str());

  // The same receiver as the window's, on a form kept in memory.
  MemoryForm form;
  Station station;
  auto rx = std::make_unique<Receiver>(form, station);
  rx->ConfigureAnalyser({});
  rx->StartupDisplays();

  const int fd = output.Descriptor();
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    if (fd >= 0) close(fd);
    sf_close(wav);
    return Fail(out + ": cannot be written: " + std::strerror(errno));
  }
  FileSink sink(f);
  AudioBlock block;
  const std::size_t blocks = std::min(static_cast<std::size_t>(info.frames) / kBlockSamples,
                                      static_cast<std::size_t>(kMaxRecords));
  bool cut = false;
  for (std::size_t b = 0; b < blocks && sink.Error() == 0 && !cut; ++b) {
    cut = sf_read_short(wav, block.data(), kBlockSamples) != static_cast<sf_count_t>(kBlockSamples);
    if (!cut) rx->ReceiveStep(block, &sink);
  }
  const std::string readError = sf_strerror(wav);
  sf_close(wav);
  int writeError = sink.Error();
  if (std::fclose(f) != 0 && writeError == 0) writeError = errno;
  if (cut) return Fail(in + ": cannot be read: " + readError);
  if (writeError != 0) return Fail(out + ": cannot be written: " + std::strerror(writeError));
  if (!output.Commit(error)) return Fail(error);
  return 0;
}

}  // namespace glacitype
