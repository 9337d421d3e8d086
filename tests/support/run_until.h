// Runs the Qt event loop until a condition holds, for at most limitMs, so a
// test waits on the devices' completions without spinning.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace glacitype {

inline void RunUntil(const std::function<bool()>& done, int limitMs) {
  QEventLoop loop;
  QTimer check, limit;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  check.start(2);
  limit.start(limitMs);
  if (!done()) loop.exec();
}

}  // namespace glacitype
