// Window tests need a Qt application object; with no display they run on
// the offscreen platform.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "app/application.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  glacitype::Application app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
