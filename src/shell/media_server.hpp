#pragma once
// Serves local media files to the page over loopback HTTP: the web view's
// media stack cannot read from an app-registered scheme. Runs on a thread of
// its own with its own main context, so playback never waits on the window;
// file opens and reads run on worker threads, so one slow file or stalled
// client never holds up the others.
#include <expected>
#include <memory>
#include <string>

namespace rk::shell {

struct MediaServerLimits {
    // Connections served at once; further ones wait to be accepted until one
    // closes. Bounds the memory and descriptors stalled clients can hold.
    unsigned max_connections = 32;
    // A connection on which nothing moves for this long (no request, or an
    // answer its reader stopped taking) is closed, as web servers commonly do.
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
