#pragma once
// Reads a byte source ahead on a thread of its own, so that producing the
// bytes (inflating an archive entry, checking its CRC) and using them run at
// the same time.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "exchange/manifest_reader.hpp"

namespace rk {

class ReadAhead final : public ByteSource {
public:
    // `source` is read only by the reading thread from now on, and must
    // outlive this object.
    explicit ReadAhead(ByteSource& source);
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    // Stops the reading thread (after the read it is in) and waits for it.
    ~ReadAhead() override;

    // The source's bytes in order, then its end (0) or its error, as the
    // source gave them.
    std::expected<std::size_t, std::string> read(char* buffer, std::size_t size) override;

private:
    struct Chunk {
        std::vector<char> bytes;  // empty: the end, or the error
        std::optional<std::string> error;
    };

    void run(ByteSource& source);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> ready_;               // read, not yet handed out
    std::vector<std::vector<char>> spare_;  // handed out, for reuse
    bool stopping_ = false;
    Chunk current_;
    std::size_t taken_ = 0;  // bytes of current_ handed out
    bool finished_ = false;  // current_ is the end or the error
    std::jthread reader_;
};

}  // namespace rk
