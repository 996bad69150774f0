// A dialog that blocks its caller until the user closes it (the shell's folder picker). Such a
// dialog runs on a short-lived thread of its own (zav_comp::AsyncModalRunnerManager), so the UI
// thread never blocks on it.
#pragma once

class ModalWndBase {
 public:
  // The runner that shows the dialog owns it and deletes it once the dialog has returned.
  virtual ~ModalWndBase() = default;

  // Shows the dialog modally on the calling thread (the runner's) and returns once it is
  // closed; the modal loop must also end when the thread receives WM_QUIT (the launcher exits).
  // The dialog hands its result to the UI thread itself, by posting a task to kMainThreadId: it
  // touches no UI-thread object directly.
  virtual void RunModal() = 0;
};
