#pragma once
// The host the benchmarks run commands under: events and the core's console
// lines are dropped, so that only the figures reach standard output, and
// tasks run inline.
#include "core/app_host.hpp"

namespace rk::bench {

class DroppedLog final : public LogSink {
public:
    void write(LogStream, std::string_view) override {}
};

class NullHost final : public AppHost {
public:
    void emit(std::string_view, std::string) override {}
    LogSink& log() override { return dropped_; }
    void set_window_theme(std::string_view) override {}
    void run_task(std::function<void()> task) override { task(); }

private:
    DroppedLog dropped_;
};

}  // namespace rk::bench
