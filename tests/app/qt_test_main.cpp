// Window tests need a Qt application object; with no display they run on
// the offscreen platform. They end as the program does (EndProcess), once
// the application object is gone.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "app/application.h"
#include "platform/wave/end_process.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int status = 0;
  {
    glacitype::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  glacitype::wave::EndProcess(status);
}
