#include "cli/analyse.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

constexpr std::size_t kRunBlocks = 128;  // blocks per read, 1 MiB of samples

int Fail(const std::string& line) {
  std::fprintf(stderr, "glacitype analyse: %s\n", line.c_str());
  return 2;
}

// Appends each column as 256 little-endian IEEE 754 singles.
class FileSink : public RecordSink {
 public:
  explicit FileSink(std::FILE* f) : f_(f) {}
  void AppendRecord(const SpectrumColumn& column) override {
    if constexpr (std::endian::native == std::endian::little) {  // the file's order already
      if (error_ == 0 && std::fwrite(column.data(), sizeof column, 1, f_) != 1) error_ = errno;
      return;
    }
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

  // Read straight through in runs of blocks: a full recording is 60 MB of
  // samples, read in large sequential reads into one buffer made here,
  // never per block.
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

  // The same receiver as the window's; a recording holds its columns alone.
  MemoryForm form;
  Station station;
  auto rx = std::make_unique<Receiver>(form, station);
  rx->ConfigureAnalyser({});

  const int fd = output.Descriptor();
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    if (fd >= 0) close(fd);
    sf_close(wav);
    return Fail(out + ": cannot be written: " + std::strerror(errno));
  }
  std::vector<char> written(kRunBlocks * kRecordBytes);  // records go out in large writes too
  std::setvbuf(f, written.data(), _IOFBF, written.size());
  FileSink sink(f);
  std::vector<AudioBlock> run(kRunBlocks);
  std::size_t left = std::min(static_cast<std::size_t>(info.frames) / kBlockSamples,
                              static_cast<std::size_t>(kMaxRecords));
  bool cut = false;
  while (left > 0 && sink.Error() == 0 && !cut) {
    const std::size_t n = std::min(left, kRunBlocks);
    const auto want = static_cast<sf_count_t>(n * kBlockSamples);
    cut = sf_read_short(wav, run.front().data(), want) != want;
    if (!cut) rx->RecordSteps(run.data(), n, sink);
    left -= n;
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
