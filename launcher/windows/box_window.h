// The common part of the launcher's boxes: a small window over an owner, which is disabled
// while the box is open and enabled and raised again when it closes. Its buttons and keys
// reach it as WM_COMMAND with a BoxCommand; the system close command as WM_CLOSE.
//
// Threads: UI thread. The object belongs to its window from Open on and is deleted when the
// window is destroyed.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

enum BoxCommand : WPARAM {
  kBoxYes = 1,          // "btn_yes"
  kBoxNo = 2,           // "btn_no"
  kBoxOk = 3,           // "btn_ok"
  kBoxCloseButton = 4,  // "btn_close"
  kBoxEscape = 5,
  kBoxFirstOption = 100,  // + index: a radio option
};

class BoxWindow {
 public:
  virtual ~BoxWindow();
  BoxWindow(const BoxWindow&) = delete;
  BoxWindow& operator=(const BoxWindow&) = delete;

  HWND handle() const { return window_; }
  HWND owner() const { return owner_; }

 protected:
  BoxWindow() = default;

  // Creates the box's window of the class (style 0xCE0000, layered, an empty rectangle),
  // disables the owner, shows the box and records what it shows. The window takes the box;
  // false, with the box deleted, when the window cannot be made.
  static bool Open(std::unique_ptr<BoxWindow> box, const wchar_t* className,
                   const wchar_t* windowName, HWND owner);
  // Enables and raises the owner, then destroys the window and with it the object.
  void Close();

  virtual void OnCommand(WPARAM command) = 0;
  virtual void OnSystemClose() = 0;
  // Records what the box shows (open_boxes.h), once it is open and whenever that changes.
  virtual void RecordView() = 0;

  // Posts `callback` with `result` to the UI thread's task loop (dropped when it has none).
  static void PostResult(std::function<void(int)> callback, int result);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  HWND owner_ = nullptr;
};
