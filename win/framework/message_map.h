// Message maps: a class lists, in a static table, which message, command or notification
// goes to which of its member functions. Each kind of entry fixes the handler's signature,
// so a table cannot pair a message with a handler that expects other arguments.
//
//   std::span<const MessageEntry<CMainDialog>> CMainDialog::GetMessageMap() {
//     static const MessageEntry<CMainDialog> map[] = {
//         MapMessage(WM_PAINT, &CMainDialog::OnPaint),
//         MapCommand(ID_FILE_QUIT, &CMainDialog::OnFileQuit),
//     };
//     return map;
//   }
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <span>
#include <variant>

namespace orvalen {

template <class T>
struct MessageEntry {
  using Plain = void (T::*)();                   // a command, or a message without arguments
  using SysCommand = void (T::*)(UINT, LPARAM);  // WM_SYSCOMMAND: command id, lParam
  using DragIcon = HCURSOR (T::*)();             // WM_QUERYDRAGICON
  using DropFiles = void (T::*)(HDROP);          // WM_DROPFILES
  using Notify = void (T::*)(NMHDR*, LRESULT*);  // WM_NOTIFY: header, result to return
  using Params = void (T::*)(WPARAM, LPARAM);    // a message read from its two parameters

  UINT message;
  UINT id;    // the command id (WM_COMMAND) or the control id (WM_NOTIFY); 0 otherwise
  UINT code;  // the notification code (WM_NOTIFY, or WM_COMMAND's from a control); 0 otherwise
  std::variant<Plain, SysCommand, DragIcon, DropFiles, Notify, Params> handler;
};

// A message whose handler takes nothing: WM_DESTROY, WM_PAINT and the like.
template <class T>
MessageEntry<T> MapMessage(UINT message, void (T::*handler)()) {
  return {message, 0, 0, handler};
}

// A message whose handler reads its parameters itself: WM_DPICHANGED and the like.
template <class T>
MessageEntry<T> MapMessage(UINT message, void (T::*handler)(WPARAM, LPARAM)) {
  return {message, 0, 0, handler};
}

// A command from a menu, an accelerator or a push button (and a combo box's
// CBN_SELCHANGE, whose code is 1 as an accelerator's is).
template <class T>
MessageEntry<T> MapCommand(UINT id, void (T::*handler)()) {
  return {WM_COMMAND, id, 0, handler};
}

// A control's WM_COMMAND notification `code` (above 1): EN_CHANGE and the like.
template <class T>
MessageEntry<T> MapControlNotification(UINT id, UINT code, void (T::*handler)()) {
  return {WM_COMMAND, id, code, handler};
}

template <class T>
MessageEntry<T> MapSysCommand(void (T::*handler)(UINT, LPARAM)) {
  return {WM_SYSCOMMAND, 0, 0, handler};
}

template <class T>
MessageEntry<T> MapQueryDragIcon(HCURSOR (T::*handler)()) {
  return {WM_QUERYDRAGICON, 0, 0, handler};
}

template <class T>
MessageEntry<T> MapDropFiles(void (T::*handler)(HDROP)) {
  return {WM_DROPFILES, 0, 0, handler};
}

// A WM_NOTIFY notification `code` from control `id`.
template <class T>
MessageEntry<T> MapNotify(UINT id, UINT code, void (T::*handler)(NMHDR*, LRESULT*)) {
  return {WM_NOTIFY, id, code, handler};
}

namespace message_map_detail {

// WM_COMMAND carries a command when its code is 0 (menu, BN_CLICKED) or 1 (accelerator);
// other codes are control notifications such as EN_CHANGE.
inline bool IsCommand(WPARAM wParam) { return HIWORD(wParam) <= 1; }

template <class T>
bool Matches(const MessageEntry<T>& entry, UINT message, WPARAM wParam, LPARAM lParam) {
  if (entry.message != message) {
    return false;
  }
  if (message == WM_COMMAND) {
    const bool code = entry.code == 0 ? IsCommand(wParam) : HIWORD(wParam) == entry.code;
    return code && LOWORD(wParam) == entry.id;
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    return header != nullptr && header->idFrom == entry.id && header->code == entry.code;
  }
  return true;
}

template <class T>
void Call(const MessageEntry<T>& entry, T& target, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  using Entry = MessageEntry<T>;
  if (const auto* plain = std::get_if<typename Entry::Plain>(&entry.handler)) {
    (target.**plain)();
  } else if (const auto* sys = std::get_if<typename Entry::SysCommand>(&entry.handler)) {
    (target.**sys)(static_cast<UINT>(wParam), lParam);
  } else if (const auto* icon = std::get_if<typename Entry::DragIcon>(&entry.handler)) {
    result = reinterpret_cast<LRESULT>((target.**icon)());
  } else if (const auto* drop = std::get_if<typename Entry::DropFiles>(&entry.handler)) {
    (target.**drop)(reinterpret_cast<HDROP>(wParam));
  } else if (const auto* notify = std::get_if<typename Entry::Notify>(&entry.handler)) {
    (target.**notify)(reinterpret_cast<NMHDR*>(lParam), &result);
  } else if (const auto* params = std::get_if<typename Entry::Params>(&entry.handler)) {
    (target.**params)(wParam, lParam);
  }
}

}  // namespace message_map_detail

// Calls the first entry of `map` that takes the message; false when none does.
template <class T>
bool DispatchToMap(std::span<const MessageEntry<T>> map, T& target, UINT message, WPARAM wParam,
                   LPARAM lParam, LRESULT& result) {
  for (const MessageEntry<T>& entry : map) {
    if (message_map_detail::Matches(entry, message, wParam, lParam)) {
      message_map_detail::Call(entry, target, wParam, lParam, result);
      return true;
    }
  }
  return false;
}

}  // namespace orvalen
