/*
 * Passes each download result to a State's handler before the Dispatch function returns. The
 * main-machine functions share a helper that compares ids, the pre-download ones a helper that
 * needs only an occupied slot. Both helpers hold a StateCallScope on the model from before the
 * state pointer is read until the handler has returned.
 */
#include "launcher/update/state_results.h"

#include "launcher/core/launcher_data.h"
#include "launcher/update/state.h"

namespace {

// Calls `deliver` with the current state when its id is `cookie`.
template <class Deliver>
void ToCurrentState(int32_t cookie, Deliver&& deliver) {
  LauncherData& model = LauncherData::Instance();
  LauncherData::StateCallScope scope(model);
  State* state = model.CurrentState();
  if (!state || state->GetId() != cookie) return;
  deliver(*state);
}

template <class Deliver>
void ToPreDownloadState(Deliver&& deliver) {
  LauncherData& model = LauncherData::Instance();
  LauncherData::StateCallScope scope(model);
  State* state = model.PreDownloadMachine();
  if (!state) return;
  deliver(*state);
}

}  // namespace

void DispatchFileResult(int32_t cookie, int32_t code, const std::string& urlPath, const std::string& message) {
  // The init-captures shadow the reference parameters with copies held by the closure, which
  // outlives the handler call.
  ToCurrentState(cookie, [&, urlPath = urlPath, message = message](State& state) {
    state.OnFileDownloaded(code, urlPath, message);
  });
}

void DispatchRequestResult(int32_t cookie, int32_t code, const std::string& url, const char* data, int32_t length,
                           const std::string& error) {
  // `data` goes on as the caller's pointer: only the texts are copied, so its bytes last no longer
  // than the caller's buffer.
  ToCurrentState(cookie, [&, url = url, error = error](State& state) {
    state.OnRequestDone(code, url, data, length, error);
  });
}

void DispatchProbeResult(int32_t cookie, int32_t code, const std::string& url, bool found, const std::string& error) {
  ToCurrentState(cookie, [&, url = url, error = error](State& state) {
    state.OnProbeDone(code, url, found, error);
  });
}

void DispatchProgress(int32_t cookie, double bytesPerSecond) {
  ToCurrentState(cookie, [&](State& state) {
    // The helper has already matched the id to the cookie, so a sample counts only when both equal
    // kDownloadFilesStateId; the state itself is not told.
    if (state.GetId() == kDownloadFilesStateId) LauncherData::Instance().AddSpeedSample(bytesPerSecond);
  });
}

// The cookie is left unnamed because the slot alone decides; the parameter keeps the signature the
// same as DispatchFileResult's.
void DispatchPreDownloadFileResult(int32_t, int32_t code, const std::string& urlPath, const std::string& message) {
  ToPreDownloadState([&, urlPath = urlPath, message = message](State& state) {
    state.OnFileDownloaded(code, urlPath, message);
  });
}

void DispatchPreDownloadRequestResult(int32_t, int32_t code, const std::string& url, const char* data,
                                      int32_t length, const std::string& error) {
  ToPreDownloadState([&, url = url, error = error](State& state) {
    state.OnRequestDone(code, url, data, length, error);
  });
}

void DispatchPreDownloadProbeResult(int32_t, int32_t code, const std::string& url, bool found,
                                    const std::string& error) {
  ToPreDownloadState([&, url = url, error = error](State& state) {
    state.OnProbeDone(code, url, found, error);
  });
}

void DispatchPreDownloadProgress(int32_t, double bytesPerSecond) {
  ToPreDownloadState([&](State& state) { state.OnProgress(bytesPerSecond); });
}
