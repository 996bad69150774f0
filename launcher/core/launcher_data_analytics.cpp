// The model's analytics reports: each copies its arguments into an event record and posts it
// to the worker, which builds and hands over the event when the task runs.
#include <utility>

#include "base/text_encoding.h"
#include "base/thread_registry.h"
#include "launcher/core/analytics_events.h"
#include "launcher/core/launcher_data.h"

namespace {

// The model lives until the process ends: the task holds it directly.
template <class Event>
void PostEvent(const LauncherData& model, Event event) {
  ThreadRegistry::PostTask(kMiscThreadId, [&model, event = std::move(event)] { event.Send(model); });
}

}  // namespace

void LauncherData::ReportUiClick(const std::string& uitype, const std::string& action) {
  PostEvent(*this, UiClickEvent{action, uitype});
}

void LauncherData::ReportLauncherDetail(const std::string& actionId, const std::string& speed,
                                        const std::string& size, const std::string& seconds) {
  PostEvent(*this, LauncherDetailEvent{actionId, speed, size, seconds});
}

void LauncherData::ReportAttribution(const std::string& eventName, const std::string& value1,
                                     const std::string& value2, const std::string& value3) {
  PostEvent(*this, AttributionEvent{eventName, value1, value2, value3});
}

void LauncherData::ReportLauncherStep(const std::string& printInfo, const std::string& speed,
                                      const std::string& size, const std::string& actionType,
                                      const std::string& step, bool immediate) {
  PostEvent(*this, LauncherStepEvent{printInfo, actionType, speed, size, step, immediate});
}

void LauncherData::ReportSettings(const std::string& autostart, const std::string& closeSet, int32_t installLimit,
                                  int32_t preInstallLimit) {
  PostEvent(*this, SettingsEvent{autostart, closeSet, installLimit, preInstallLimit});
}

std::wstring LauncherData::UiLanguage() const {
  if (hooks_.uiLanguage) return hooks_.uiLanguage();
  return WideFromMultiByte(Settings().languageCode, kUtf8CodePage);
}
