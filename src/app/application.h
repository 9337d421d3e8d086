// The application object of the window program. An exception thrown by a
// handler on the window thread is shown in an error box and the event loop
// goes on with the next event; the rest of that handler is skipped.
// Ten seconds after the last key or click the text cursor stops blinking and
// stays shown, as desktops have it; the next key or click starts it again. A
// window left receiving would otherwise repaint twice a second for a cursor
// nobody watches. On X11 the window sends its pixels to the X server rather
// than sharing them (application.cpp says why).
#pragma once

#include <QApplication>
#include <QTimer>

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
  // Tests wait less than the ten seconds.
  void SetCursorRestMs(int ms);

 private:
  Application(int& argc, char** argv, bool setHere);
  void WakeCursor();

  std::function<void(const std::string&)> observer_;
  QTimer cursorRest_;
  int flashMs_ = 0;  // the platform's blink, while the cursor rests
};

}  // namespace glacitype
