// The recorder: while a recording runs, every spectrum column the receiver
// finishes becomes the next 1024-byte record of store.dat, written to the
// file at once. A recording ends by Close Record, a scheduled stop, the
// 7294th record, or a write the disk refuses; the file then holds whole
// records only. The recorder has its own handle, apart from the viewer's.
// With the first record it writes store.json beside store.dat: the record's
// UTC capture time, the block period, the callsign and the dial frequency
// when known, so the viewer can label the time axis.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/form.h"
#include "common/station.h"
#include "recording/record_file.h"
#include "rx/record_sink.h"

namespace glacitype {

class Recorder : public RecordSink {
 public:
  Recorder(Form& form, Station& station, std::string path = kRecordingFile,
           FileOps& files = SystemFiles());
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Record (Button8) and the scheduled start: empties store.dat and enters
  // Recording. A start while a recording runs leaves that recording going.
  void StartRecording();
  // Called by the receive poll once per frame; stores it while Recording.
  void AppendRecord(const SpectrumColumn& column) override;
  void BlockCaptured(TimeStamp utc) override { captured_ = utc; }
  // Close Record (Button9) and the scheduled stop; nothing when Idle.
  void StopRecording();

  void Button8Click() { StartRecording(); }
  void Button9Click() { StopRecording(); }

  // Records appended since the recording was started.
  std::int32_t RecordCount() const { return recordCount_; }

  // The rig's dial frequency in Hz, for store.json; none: not known.
  void SetDialFrequency(std::function<std::optional<std::int64_t>()> dial) { dial_ = std::move(dial); }

 private:
  void Finish();
  void WriteInfo();

  Form& form_;
  Station& station_;
  std::string path_;
  FileOps& files_;
  int fd_ = -1;
  std::int32_t recordCount_ = 0;
  TimeStamp captured_ = 0;
  std::function<std::optional<std::int64_t>()> dial_;
};

}  // namespace glacitype
