#pragma once
// Where the core's console lines go. The core never writes to the standard
// streams itself: its host decides (the app and rk-invoke print the lines,
// a test reads them, a benchmark drops them).
#include <mutex>
#include <string_view>

namespace rk {

enum class LogStream { out, err };

class LogSink {
public:
    virtual ~LogSink() = default;
    // One line, given without its newline; from any thread.
    virtual void write(LogStream stream, std::string_view line) = 0;
    void out(std::string_view line) { write(LogStream::out, line); }
    void err(std::string_view line) { write(LogStream::err, line); }
};

// The process's standard output and error. Each line goes out whole and at
// once, so lines of several threads never mix and the two streams keep the
// order the lines were written in.
class StandardStreams final : public LogSink {
public:
    void write(LogStream stream, std::string_view line) override;

private:
    std::mutex mutex_;
};

}  // namespace rk
