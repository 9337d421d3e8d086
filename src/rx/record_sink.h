// Where the receiver hands each finished spectrum column for recording.
// The receiver calls AppendRecord once per analysis frame, after drawing it;
// the recorder decides whether a record is kept. Before the columns of a
// block it is told the block's UTC capture time.
#pragma once

#include "common/spectrum_column.h"
#include "platform/clock/clock.h"

namespace glacitype {

struct RecordSink {
  virtual ~RecordSink() = default;
  virtual void AppendRecord(const SpectrumColumn& column) = 0;
  virtual void BlockCaptured(TimeStamp /*utc, 0: unknown*/) {}
};

}  // namespace glacitype
