// The dialog base (stands in for the framework's `CDialog`). A dialog is made from a
// template of this module and run modally by our own message loop, so that the running
// dialog sees every message before the dialog manager does (`PreTranslateMessage`). Its
// messages go to the handlers of the derived class's message map; the dialog object is
// kept in its window (DWLP_USER), never in a global.
#pragma once

#include <windows.h>

#include <span>

#include "win/framework/message_map.h"
#include "win/framework/window.h"

namespace orvalen {

class Dialog {
 public:
  // A dialog of template `templateId` whose owner is `parent`; without a parent the
  // application's main window owns it.
  Dialog(UINT templateId, Dialog* parent);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog with its owner disabled from before the window exists until it ends,
  // and returns the code given to EndDialog: -1 when the window could not be made or was
  // destroyed without it.
  INT_PTR DoModal();
  // Ends the modal run with `code` once the current message has been handled.
  void EndDialog(INT_PTR code);

  HWND Hwnd() const { return m_hwnd; }

 protected:
  // Binds the dialog's controls to their member objects (DDX_Control).
  virtual void DoDataExchange() {}
  // Runs when the window and its controls exist, before it is shown. The base binds the
  // controls. True lets the dialog manager put the focus on the first tab stop.
  virtual bool OnInitDialog();
  // Sees each message of the modal loop first; true when it consumed the message. The base
  // turns F1 into the help command (kHelpCommand) and then gives the dialog manager its keys.
  virtual bool PreTranslateMessage(MSG& msg);
  // Hands a message to the derived class's message map; true when a handler took it.
  virtual bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

  void BindControl(Window& control, int id) const;
  // Called by a handler: the system's own handling of the message runs as well, after the
  // handler has returned (the base handling of the message).
  void Default() { m_defaultRequested = true; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleUnmappedCommand(UINT id);
  HWND OwnerWindow() const;
  void CenterOnOwner() const;
  void RunModalLoop();

  UINT m_templateId;
  Dialog* m_parent;
  HWND m_hwnd = nullptr;
  INT_PTR m_result = -1;
  bool m_ended = false;
  bool m_defaultRequested = false;
};

// A dialog whose messages go to the static message map of `T` (`T::GetMessageMap()`).
template <class T>
class MappedDialog : public Dialog {
 public:
  using Dialog::Dialog;

 protected:
  bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) final {
    return DispatchToMap(T::GetMessageMap(), static_cast<T&>(*this), message, wParam, lParam,
                         result);
  }
};

}  // namespace orvalen
