#pragma once
// A bounded set of threads for work that waits on child processes (ffprobe,
// ffmpeg), so that a batch keeps every core busy without starting more
// children than the machine has cores. GLib's thread pool does the
// scheduling; this adds futures and a clean end.
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

typedef struct _GThreadPool GThreadPool;

namespace rk {

// One slot per logical processor (at least one).
unsigned tool_run_slots();

class BoundedPool {
public:
    explicit BoundedPool(unsigned threads);
    // Work not started yet is dropped (its future reports a broken promise);
    // work already running is waited for, so nothing outlives its owner.
    ~BoundedPool();
    BoundedPool(const BoundedPool&) = delete;
    BoundedPool& operator=(const BoundedPool&) = delete;

    // Queues `work`; the queue is taken in the order of submission.
    template <class Work>
    std::future<std::invoke_result_t<Work>> submit(Work work) {
        auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Work>()>>(std::move(work));
        auto result = task->get_future();
        push([task] { (*task)(); });
        return result;
    }

private:
    void push(std::function<void()> job);

    GThreadPool* pool_;
};

}  // namespace rk
