#pragma once
// The tool runs of a batch's later items, started ahead of their turns on a
// bounded pool while the batch itself takes its items in order. What a run
// makes stays unfinished until its item's turn settles it. A batch that ends
// early answers as the one-item-at-a-time run would, at once: the runs still
// going are stopped with their children's process groups, and what the
// untaken ones made is dropped. The same happens when the host closes.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/bounded_pool.hpp"
#include "platform/process.hpp"

namespace rk {

// The answer of a batch that the closing host ended.
inline constexpr std::string_view kClosingMessage = "The application is closing";

template <class Result>
class RunsAhead {
public:
    // `count`: the batch's items; `drop` removes what a result that is never
    // settled made.
    RunsAhead(std::size_t count, const std::stop_token& closing, std::function<void(const Result&)> drop)
        : drop_(std::move(drop)),
          pending_(count),
          pool_(std::make_unique<BoundedPool>(tool_run_slots(), count)),
          stop_on_closing_(closing, Stop{stop_}) {}

    // Runs not taken are stopped and waited for (their children are killed,
    // so that is quick), work not started is dropped, and every result left
    // is handed to `drop`.
    ~RunsAhead() {
        stop_.request_stop();
        pool_.reset();
        for (auto& result : pending_) {
            if (!result.valid()) continue;
            try {
                drop_(result.get());
            } catch (...) {
                // dropped before it started, or it failed: nothing was made
            }
        }
    }

    RunsAhead(const RunsAhead&) = delete;
    RunsAhead& operator=(const RunsAhead&) = delete;

    void start(std::size_t index, std::function<Result()> work) {
        pending_[index] = pool_->submit([stop = stop_.get_token(), work = std::move(work)] {
            const platform::StopChildrenWhen stopped(stop);
            return work();
        });
    }

    bool started(std::size_t index) const { return pending_[index].valid(); }

    // The result of item `index`, started ahead, once it is there; none once
    // the host is closing (the result is dropped).
    std::optional<Result> take(std::size_t index) { return settle_or_drop(pending_[index].get()); }

    // `work` run now on this thread, its children stopped as the runs ahead
    // are; none once the host is closing.
    std::optional<Result> run_now(const std::function<Result()>& work) {
        const platform::StopChildrenWhen stopped(stop_.get_token());
        return settle_or_drop(work());
    }

    bool closing() const { return stop_.stop_requested(); }

private:
    struct Stop {
        std::stop_source source;
        void operator()() const noexcept { source.request_stop(); }
    };

    // A run the closing host stopped found nothing to trust.
    std::optional<Result> settle_or_drop(Result result) {
        if (!closing()) return result;
        drop_(result);
        return std::nullopt;
    }

    std::stop_source stop_;
    std::function<void(const Result&)> drop_;
    std::vector<std::future<Result>> pending_;
    std::unique_ptr<BoundedPool> pool_;
    std::stop_callback<Stop> stop_on_closing_;
};

}  // namespace rk
