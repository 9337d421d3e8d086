// The station's read-only web page: the live Hell picture and waterfall,
// the state of the station and a gallery of the latest grabs. It offers no
// action at all, so nothing on it can key the transmitter. Only its own few
// paths exist; every other path, and any grab name that is not one of ours,
// is a 404.
#pragma once

#include <QHostAddress>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <string>

#include "platform/pixels/pixel_surface.h"

class QHttpServer;

namespace glacitype {

struct StationPageSource {
  const PixelSurface* hell = nullptr;       // Image2
  const PixelSurface* waterfall = nullptr;  // Image3
  std::function<QJsonObject()> state;       // receiving, transmitting, PTT, ...
  std::function<std::string()> grabFolder;  // empty: no grabs
};

class StationPage {
 public:
  explicit StationPage(StationPageSource source);
  ~StationPage();

  // "127.0.0.1:8073", "[::1]:8073"; the port taken, or 0 and why in `error`.
  quint16 Listen(const std::string& addressAndPort, std::string& error);

  // A grab file name the page serves: letters, digits, '-' and '_' and
  // ".png"; nothing that can leave the folder.
  static bool IsGrabName(const QString& name);

 private:
  StationPageSource source_;
  std::unique_ptr<QHttpServer> server_;
};

}  // namespace glacitype
