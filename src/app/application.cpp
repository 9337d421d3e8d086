#include "app/application.h"

#include <QMessageBox>
#include <QStyleHints>

#include <exception>

namespace glacitype {
namespace {

constexpr int kCursorRestMs = 10000;

// On X11 Qt shares each window's painted image with the X server, and so
// waits for the server before every paint: a round trip through Qt's X
// thread, once a block for the waterfall's 10 x 256 pixels, that costs more
// than sending the pixels. Qt reads the setting once, as the application
// object is made; it is not left for the programs the window starts.
bool PaintWithoutSharedImages() {
  if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) return false;
  qputenv("QT_XCB_NO_MITSHM", "1");
  return true;
}

}  // namespace

Application::Application(int& argc, char** argv)
    : Application(argc, argv, PaintWithoutSharedImages()) {}

Application::Application(int& argc, char** argv, bool setHere)
    : QApplication(argc, argv) {
  if (setHere) qunsetenv("QT_XCB_NO_MITSHM");
  cursorRest_.setSingleShot(true);
  cursorRest_.setInterval(kCursorRestMs);
  QObject::connect(&cursorRest_, &QTimer::timeout, [this] {
    flashMs_ = styleHints()->cursorFlashTime();
    styleHints()->setCursorFlashTime(0);
  });
  cursorRest_.start();
}

void Application::SetCursorRestMs(int ms) {
  cursorRest_.setInterval(ms);
  WakeCursor();
}

void Application::WakeCursor() {
  if (flashMs_ > 0) styleHints()->setCursorFlashTime(flashMs_);
  flashMs_ = 0;
  cursorRest_.start();
}

bool Application::notify(QObject* receiver, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
      WakeCursor();
      break;
    default:
      break;
  }
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("Unknown error");
  }
  return true;
}

void Application::ShowError(const std::string& message) {
  if (observer_) observer_(message);
  // Not modal: the window and its timers keep running behind the box.
  auto* box = new QMessageBox(QMessageBox::Critical, "Orvane Glacitype Program",
                              QString::fromLocal8Bit(message.c_str()), QMessageBox::Ok, nullptr);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
}

}  // namespace glacitype
