// The program's entry point and its one application object.
#include <windows.h>

#include "win/app/converter_app.h"

namespace {
orvalen::CConverterApp g_theApp;  // made during static initialisation, before wWinMain
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return orvalen::Application::Current()->Run();
}
