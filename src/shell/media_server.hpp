#pragma once
// Serves local media files to the page over loopback HTTP: the web view's
// media stack cannot read from an app-registered scheme. Runs on a thread of
// its own with its own main context, so playback never waits on the window;
// file opens and reads run on worker threads, so one slow file or stalled
// client never holds up the others. Any local process can connect: each
// request is judged from its head, and only one that shows the token takes
// a slot and has anything past its head read.
#include <chrono>
#include <expected>
#include <memory>
#include <string>

namespace rk::shell {

struct MediaServerLimits {
    // Requests served at once; further ones that showed the token wait for a
    // free slot. Bounds the memory and descriptors streams can hold.
    unsigned max_requests = 32;
    // Connections waiting for a request head (new ones, and kept-alive ones
    // between requests); past this the longest-waiting one is closed, so
    // that connections from any local process can never take the
    // descriptors that playback needs.
    unsigned max_waiting_heads = 256;
    // A request head must be complete this long after the server begins to
    // wait for it, or its connection is closed.
    std::chrono::milliseconds head_wait{5000};
    // A connection on which nothing moves for this long while an answer is
    // sent (its reader stopped taking it) is closed, as web servers commonly do.
    unsigned idle_seconds = 60;
};

class MediaServer {
public:
    // Listens on 127.0.0.1 at a port the system picks, with a fresh token.
    static std::expected<std::unique_ptr<MediaServer>, std::string> start(MediaServerLimits limits = {});
    ~MediaServer();
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    // "http://127.0.0.1:PORT/TOKEN/": a file's URL is this followed by its
    // percent-encoded absolute path.
    const std::string& base_url() const { return base_url_; }

    struct Loop;

private:
    explicit MediaServer(std::unique_ptr<Loop> loop);
    std::unique_ptr<Loop> loop_;
    std::string base_url_;
};

}  // namespace rk::shell
