#include "core/bounded_pool.hpp"

#include <glib.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/platform.hpp"
#include "platform/process.hpp"

namespace rk {

namespace {

using Job = std::function<void()>;

void run_job(gpointer job, gpointer) {
    (*static_cast<Job*>(job))();
    delete static_cast<Job*>(job);
}

void drop_job(gpointer job) { delete static_cast<Job*>(job); }

}  // namespace

unsigned tool_run_slots() { return static_cast<unsigned>(std::max(1, static_cast<int>(g_get_num_processors()))); }

// The usable processors cut into one run of neighbours per job that can run
// at once; a running job's children keep to its share until it ends.
class BoundedPool::Shares {
public:
    Shares(unsigned threads, std::size_t jobs) {
        const auto all = platform::usable_processors();
        const std::size_t count = std::min<std::size_t>(threads, jobs);
        if (count < 2 || all.size() < 2) return;  // one job keeps every processor
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t begin = i * all.size() / count;
            const std::size_t end = std::min(all.size(), std::max(begin + 1, (i + 1) * all.size() / count));
            shares_.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(begin),
                                 all.begin() + static_cast<std::ptrdiff_t>(end));
        }
        taken_.assign(shares_.size(), false);
    }

    // Runs `job` on the calling thread, the children it starts within a free
    // share; the thread's later children are free again, as GLib may hand
    // the thread to other work.
    void run(const Job& job) {
        const auto share = take();
        if (!share) return job();
        platform::start_children_on(shares_[*share]);
        struct GiveBack {
            Shares& shares;
            std::size_t share;
            ~GiveBack() {
                platform::start_children_on({});
                std::lock_guard lock(shares.mutex_);
                shares.taken_[share] = false;
            }
        } give_back{*this, *share};
        job();
    }

private:
    std::optional<std::size_t> take() {
        std::lock_guard lock(mutex_);
        const auto free = std::ranges::find(taken_, false);
        if (free == taken_.end()) return std::nullopt;
        *free = true;
        return static_cast<std::size_t>(free - taken_.begin());
    }

    std::vector<std::vector<unsigned>> shares_;
    std::mutex mutex_;
    std::vector<bool> taken_;
};

BoundedPool::BoundedPool(unsigned threads, std::size_t jobs)
    : shares_(std::make_unique<Shares>(std::max(1u, threads), jobs)),
      pool_(g_thread_pool_new_full(run_job, nullptr, drop_job, static_cast<int>(std::max(1u, threads)), FALSE,
                                   nullptr)) {}

BoundedPool::~BoundedPool() { g_thread_pool_free(pool_, TRUE, TRUE); }

void BoundedPool::push(std::function<void()> job) {
    g_thread_pool_push(pool_, new Job([shares = shares_.get(), job = std::move(job)] { shares->run(job); }), nullptr);
}

}  // namespace rk
