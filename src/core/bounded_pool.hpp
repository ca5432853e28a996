#pragma once
// A bounded set of threads for work that waits on child processes (ffprobe,
// ffmpeg), so that a batch keeps every core busy without starting more
// children than the machine has cores, and for file lookups side by side
// (the missing-file check). GLib's thread pool does the scheduling; this
// adds futures, a share of the processors for the children of each running
// job, and a clean end.
#include <cstddef>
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
    // `jobs`: how many jobs the owner will submit. While several run side by
    // side, the children each starts keep to a share of the processors of
    // its own: a tool sizes its threads by the processors it may use, and
    // children that each start a thread per processor fight over the cores
    // (measured: twice the processor time for the same work).
    BoundedPool(unsigned threads, std::size_t jobs);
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
    class Shares;

    void push(std::function<void()> job);

    std::unique_ptr<Shares> shares_;
    GThreadPool* pool_;
};

}  // namespace rk
