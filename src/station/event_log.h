// The station's event log: one line per event on standard error, each with
// the UTC time, so a service manager's journal keeps a readable history.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace glacitype {

class EventLog {
 public:
  // utcNow gives the time text of a line, "2026-12-22T10:00:05Z".
  explicit EventLog(std::FILE* out = stderr, std::function<std::string()> utcNow = {});
  void Line(const std::string& text);

 private:
  std::FILE* out_;
  std::function<std::string()> utcNow_;
};

}  // namespace glacitype
