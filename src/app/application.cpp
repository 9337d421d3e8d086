#include "app/application.h"

#include <QMessageBox>

#include <exception>

namespace glacitype {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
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
