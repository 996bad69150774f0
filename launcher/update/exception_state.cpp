#include "launcher/update/exception_state.h"

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/core/text_keys.h"

ExceptionState::ExceptionState(int32_t errorCode, const std::string& errorMessage, const std::string& errorDetail,
                               bool retry)
    : State(kGameStage), retry_(retry) {
  code = errorCode;
  message = errorMessage;
  detail = errorDetail;
}

int32_t ExceptionState::GetId() const { return kExceptionStateId; }

void ExceptionState::Enter(State*) {
  LauncherData& model = LauncherData::Instance();
  model.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
  model.updateErrorShown = true;
  if (!retry_) return;
  // One box at a time: a check asked for while the box of a failure is open, and failing too,
  // is answered by that box, whose retry starts a check as well.
  if (model.retryBoxOpen.exchange(true)) {
    ReportUpdateError();
    return;
  }
  ShowUpdateError(kCancelKey, kRetryKey, [](int32_t confirmed) {
    LauncherData::Instance().retryBoxOpen = false;
    RetryGameCheckCallback(confirmed);
  });
}

void ExceptionState::Tick() {}

void ExceptionState::Exit(State*) {}

void RetryGameCheckCallback(int32_t confirmed) {
  if (confirmed) LauncherData::Instance().StartGameCheck(true, true);
}
