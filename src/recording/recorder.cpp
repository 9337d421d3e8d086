#include "recording/recorder.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>

#include "recording/store_info.h"

namespace glacitype {

Recorder::Recorder(Form& form, Station& station, std::string path, FileOps& files)
    : form_(form), station_(station), path_(std::move(path)), files_(files) {}

Recorder::~Recorder() {
  if (fd_ >= 0) files_.Close(fd_);
}

void Recorder::StartRecording() {
  // Restarting would throw away the records of the running recording.
  if (fd_ >= 0) return;
  const int fd = files_.Open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    form_.Warning(std::string("Cannot create store.dat\n") + ErrorText(errno));
    return;
  }
  fd_ = fd;
  // An old store.json must not label the new recording.
  std::remove(StoreInfoPath(path_).c_str());
  station_.RecordingActive = 1;
  form_.SetEnabled(Ctl::Button8, false);
  form_.SetEnabled(Ctl::Button9, true);
  recordCount_ = 0;
}

void Recorder::AppendRecord(const SpectrumColumn& column) {
  if (!station_.RecordingActive || fd_ < 0) return;
  // One write per record, straight from the column: a record is on its way
  // to the disk as soon as it is appended, and nothing waits in a buffer.
  ssize_t written;
  do {
    written = files_.Write(fd_, column.data(), kRecordBytes);
  } while (written < 0 && errno == EINTR);
  if (written != static_cast<ssize_t>(kRecordBytes)) {
    const std::string reason =
        written < 0 ? ErrorText(errno)
                    : "only " + std::to_string(written) + " of 1024 bytes could be written";
    // A part of a record would shift every later reading of the file.
    files_.Truncate(fd_, static_cast<off_t>(recordCount_) * static_cast<off_t>(kRecordBytes));
    Finish();
    form_.Warning("Recording stopped: cannot write store.dat\n" + reason);
    return;
  }
  ++recordCount_;
  if (recordCount_ == 1) WriteInfo();
  if (recordCount_ == kMaxRecords) Finish();
}

void Recorder::WriteInfo() {
  // Without a time there is nothing to label; the records need no store.json.
  if (captured_ == 0) return;
  StoreInfo info;
  info.start = captured_;
  info.callsign = station_.config.callsign;
  if (dial_) info.dialHz = dial_();
  // A store.json that cannot be written costs the labels only, not the
  // recording.
  WriteStoreInfo(StoreInfoPath(path_), info);
}

void Recorder::StopRecording() {
  if (fd_ < 0) return;
  Finish();
}

void Recorder::Finish() {
  files_.Close(fd_);
  fd_ = -1;
  station_.RecordingActive = 0;
  form_.SetEnabled(Ctl::Button8, true);
  form_.SetEnabled(Ctl::Button9, false);
}

}  // namespace glacitype
