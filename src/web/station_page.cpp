/*
 * Answers GET requests for the page, its two pictures, a JSON state and the grab gallery. The
 * constructor sets up the routes and Listen then binds the address, so nothing is served before
 * that call. Each handler runs at request time and reads the pictures and callbacks in source_
 * afresh, so an answer shows the station as it is then. The handlers hold this, so the object must
 * stay in place for as long as the server does.
 */
#include "web/station_page.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

namespace glacitype {
namespace {

constexpr int kGalleryLength = 12;  // latest grabs listed

QHttpServerResponse NoCache(QHttpServerResponse response) {
  response.setHeader("Cache-Control", "no-store");
  return response;
}

// The QImage only borrows the surface's memory, so the surface must stay alive and unchanged until
// save() returns. A row is Width() * 4 bytes with no padding.
QByteArray Png(const PixelSurface& picture) {
  // The pixel store is RGBX8888 in memory: no conversion before encoding.
  const QImage image(reinterpret_cast<const uchar*>(picture.Data()), picture.Width(), picture.Height(),
                     picture.Width() * 4, QImage::Format_RGBX8888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray Resource(const char* name) {
  QFile file(QString(":/web/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

StationPage::StationPage(StationPageSource source)
    : source_(std::move(source)), server_(std::make_unique<QHttpServer>()) {
  using Method = QHttpServerRequest::Method;
  server_->route("/", Method::Get, [] {
    return QHttpServerResponse("text/html; charset=utf-8", Resource("index.html"));
  });
  server_->route("/hell.png", Method::Get, [this] {
    return NoCache(QHttpServerResponse("image/png", Png(*source_.hell)));
  });
  server_->route("/waterfall.png", Method::Get, [this] {
    return NoCache(QHttpServerResponse("image/png", Png(*source_.waterfall)));
  });
  server_->route("/state", Method::Get, [this] { return NoCache(QHttpServerResponse(source_.state())); });
  server_->route("/grabs", Method::Get, [this] {
    QJsonArray list;
    const QString folder = QString::fromStdString(source_.grabFolder ? source_.grabFolder() : std::string());
    if (!folder.isEmpty()) {
      // QDir::Time sorts newest first, so stopping at kGalleryLength below keeps the latest grabs.
      const QFileInfoList files =
          QDir(folder).entryInfoList({"*.png"}, QDir::Files | QDir::NoSymLinks, QDir::Time);
      for (const QFileInfo& f : files) {
        // latest.png is passed over before the count, so it takes none of the twelve places.
        if (!IsGrabName(f.fileName()) || f.fileName() == "latest.png") continue;
        list.append(QJsonObject{{"name", f.fileName()},
                                {"time", f.lastModified().toUTC().toString(Qt::ISODate)}});
        if (list.size() == kGalleryLength) break;
      }
    }
    return NoCache(QHttpServerResponse(list));
  });
  server_->route("/grabs/<arg>", Method::Get, [this](const QString& name) {
    const QString folder = QString::fromStdString(source_.grabFolder ? source_.grabFolder() : std::string());
    const QFileInfo file(QDir(folder), name);
    // The name is checked before it comes near the file system, and the
    // file must be a plain file directly in the grab folder.
    if (folder.isEmpty() || !IsGrabName(name) || !file.isFile() || file.isSymLink())
      return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    QFile f(file.filePath());
    if (!f.open(QIODevice::ReadOnly)) return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    QHttpServerResponse response("image/png", f.readAll());
    if (name == "latest.png") response.setHeader("Cache-Control", "no-store");
    return response;
  });
}

StationPage::~StationPage() = default;

bool StationPage::IsGrabName(const QString& name) {
  static const QRegularExpression pattern("^[A-Za-z0-9_-]+\\.png$");
  return pattern.match(name).hasMatch();
}

quint16 StationPage::Listen(const std::string& addressAndPort, std::string& error) {
  // The added scheme lets QUrl split the text into host and port, and host() drops the brackets of
  // an IPv6 address. A host name such as localhost makes a null QHostAddress and is refused; a
  // missing port reads as -1.
  const QUrl url("http://" + QString::fromStdString(addressAndPort));
  const QHostAddress address(url.host());
  if (!url.isValid() || address.isNull() || url.port() < 0) {
    error = "\"" + addressAndPort + "\" is not ADDRESS:PORT";
    return 0;
  }
  // Port 0 lets the system pick a free port, which is why the port taken is returned.
  const quint16 port = server_->listen(address, static_cast<quint16>(url.port()));
  if (port == 0) error = "cannot listen on " + addressAndPort;
  return port;
}

}  // namespace glacitype
