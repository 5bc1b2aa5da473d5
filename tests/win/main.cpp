// The Windows tests' entry point. It sets the process up as the program does: the
// application object, the common controls and the component runtime.
#include <windows.h>

#include <gtest/gtest.h>

#include "win/app/converter_app.h"
#include "win/framework/common_controls.h"
#include "win/framework/scoped_handles.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  orvalen::CConverterApp application;  // dialogs route commands and find their owner here
  orvalen::RegisterCommonControls();
  const orvalen::OleSession ole;
  return RUN_ALL_TESTS();
}
