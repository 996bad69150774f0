// Tasks posted from one thread and run on another: how many per second the loop carries.
// A post costs one short lock, and only the post that finds the incoming queue empty wakes
// the loop's thread.
#include <windows.h>

#include <atomic>
#include <memory>

#include <benchmark/benchmark.h>

#include "base/framework_thread.h"
#include "base/message_loop_proxy.h"
#include "base/thread_registry.h"

namespace {

constexpr int32_t kBenchThreadId = 1;

class Worker : public zbase::FrameworkThread {
 public:
  Worker() : FrameworkThread("BenchWorker") {}
  ~Worker() override { Stop(); }

 protected:
  void Init() override { ThreadRegistry::Register(kBenchThreadId); }
  void CleanUp() override { ThreadRegistry::Unregister(); }
};

// Posts `batch` counting tasks and a last one that signals `done`, then waits for it.
template <class Post>
void PostBatches(benchmark::State& state, Post post) {
  Worker worker;
  worker.Start();
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto ran = std::make_shared<std::atomic<int64_t>>(0);
  const int64_t batch = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < batch; ++i) {
      post(worker, [ran] { ran->fetch_add(1, std::memory_order_relaxed); });
    }
    post(worker, [done] { SetEvent(done); });
    WaitForSingleObject(done, INFINITE);
  }
  state.SetItemsProcessed(state.iterations() * batch);
  state.counters["ran"] = static_cast<double>(ran->load());
  worker.Stop();
  CloseHandle(done);
}

void BM_PostThroughProxy(benchmark::State& state) {
  std::shared_ptr<zbase::MessageLoopProxy> proxy;
  PostBatches(state, [&proxy](Worker& worker, zbase::Task task) {
    if (!proxy) proxy = worker.loop_proxy();
    proxy->PostTask(std::move(task));
  });
}

void BM_PostByThreadId(benchmark::State& state) {
  PostBatches(state, [](Worker&, zbase::Task task) {
    ThreadRegistry::PostTask(kBenchThreadId, std::move(task));
  });
}

BENCHMARK(BM_PostThroughProxy)->Arg(1)->Arg(100)->Arg(10000)->UseRealTime();
BENCHMARK(BM_PostByThreadId)->Arg(10000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
