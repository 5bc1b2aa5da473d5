/*
 * Records the one Application in a file-level pointer that Current returns; the constructor sets
 * it and the destructor clears it, so CurrentShell can fall back to the system's shell when none
 * exists.
 */
#include "win/framework/application.h"

#include "win/framework/dialog.h"

namespace orvalen {

namespace {
Application* g_application = nullptr;  // the one application object, as the platform's entry needs
}  // namespace

HINSTANCE ResourceModule() { return GetModuleHandleW(nullptr); }

Application::Application() { g_application = this; }

Application::~Application() {
  // A later Application may already have replaced this one; its pointer is left in place.
  if (g_application == this) {
    g_application = nullptr;
  }
}

Application* Application::Current() { return g_application; }

int Application::Run() {
  InitInstance();
  return 0;
}

bool Application::RouteCommand(UINT) { return false; }

void Application::OnHelp() {}

Shell& Application::GetShell() const { return m_shell != nullptr ? *m_shell : SystemShell(); }

Shell& CurrentShell() {
  const Application* application = Application::Current();
  return application != nullptr ? application->GetShell() : SystemShell();
}

}  // namespace orvalen
