// Where the receiver hands each finished spectrum column for recording.
// The receiver calls AppendRecord once per analysis frame, after drawing it;
// the recorder decides whether a record is kept.
#pragma once

#include "common/spectrum_column.h"

namespace glacitype {

struct RecordSink {
  virtual ~RecordSink() = default;
  virtual void AppendRecord(const SpectrumColumn& column) = 0;
};

}  // namespace glacitype
