// The application object of the window program. An exception thrown by a
// handler on the window thread is shown in an error box and the event loop
// goes on with the next event; the rest of that handler is skipped.
#pragma once

#include <QApplication>

#include <functional>
#include <string>

namespace glacitype {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
  // Shows the error box for an exception's message (also used by main).
  void ShowError(const std::string& message);
  // Tests read what was reported.
  void SetErrorObserver(std::function<void(const std::string&)> observer) {
    observer_ = std::move(observer);
  }

 private:
  std::function<void(const std::string&)> observer_;
};

}  // namespace glacitype
