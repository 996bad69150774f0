/*
 * Chooses the engine: an installed factory's result, or a ChromiumEngine when none is set.
 */
#include <mutex>

#include "platform/cef/chromium/chromium_engine.h"
#include "platform/cef/engine.h"

namespace cefstub {
namespace {

std::mutex g_lock;
EngineFactory g_factory;

}  // namespace

void SetEngineFactory(EngineFactory factory) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_factory = std::move(factory);
}

std::unique_ptr<Engine> MakeEngine() {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // Runs with g_lock held, so a factory must not call SetEngineFactory or MakeEngine.
    if (g_factory) return g_factory();
  }
  return std::make_unique<ChromiumEngine>();
}

}  // namespace cefstub
