#include "app/application.h"

#include <QMessageBox>
#include <QStyleHints>

#include <exception>

namespace glacitype {
namespace {

constexpr int kCursorRestMs = 10000;

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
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
