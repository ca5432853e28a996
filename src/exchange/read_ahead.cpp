/*
 * A reading thread fills chunks from the source and queues them, and read() copies them out to the
 * caller. The mutex guards the queue, the spare buffers and the stop flag; the current chunk and
 * its position belong to the calling side alone. An empty chunk closes the queue, carrying the
 * error if there was one.
 */
#include "exchange/read_ahead.hpp"

#include <algorithm>
#include <cstring>

namespace rk {

namespace {

constexpr std::size_t kChunkBytes = 256 * 1024;
// Chunks read and not yet used: enough to keep both sides busy, little
// enough that a source that never ends costs almost nothing.
constexpr std::size_t kChunksAhead = 4;

}  // namespace

// The thread starts here, which works because reader_ is declared last: the members it uses
// already exist, and on destruction it is joined before they go.
ReadAhead::ReadAhead(ByteSource& source) : reader_([this, &source] { run(source); }) {}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

void ReadAhead::run(ByteSource& source) {
    for (;;) {
        std::vector<char> bytes;
        {
            std::unique_lock lock(mutex_);
            // With four chunks of 256 KiB queued, that is 1 MiB, the thread sleeps until read()
            // takes one or the destructor stops it.
            changed_.wait(lock, [&] { return stopping_ || ready_.size() < kChunksAhead; });
            if (stopping_) return;
            if (!spare_.empty()) {
                bytes = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        bytes.resize(kChunkBytes);
        // The lock is not held here, so a slow source does not block the caller from taking queued
        // chunks.
        auto got = source.read(bytes.data(), bytes.size());
        Chunk chunk;
        if (got) {
            bytes.resize(*got);
            chunk.bytes = std::move(bytes);
        } else {
            chunk.error = std::move(got.error());
        }
        const bool last = chunk.bytes.empty();
        {
            std::lock_guard lock(mutex_);
            ready_.push_back(std::move(chunk));
        }
        changed_.notify_all();
        if (last) return;
    }
}

std::expected<std::size_t, std::string> ReadAhead::read(char* buffer, std::size_t size) {
    // Both sides are 0 before the first call, so that call fetches a chunk. Once finished, no
    // further chunk will come and waiting would never end; later calls repeat the end or the
    // error.
    if (!finished_ && taken_ == current_.bytes.size()) {
        std::unique_lock lock(mutex_);
        if (!current_.bytes.empty()) spare_.push_back(std::move(current_.bytes));
        changed_.wait(lock, [&] { return !ready_.empty(); });
        current_ = std::move(ready_.front());
        ready_.pop_front();
        taken_ = 0;
        finished_ = current_.bytes.empty();
        lock.unlock();
        changed_.notify_all();
    }
    if (finished_) {
        if (current_.error) return std::unexpected(*current_.error);
        return 0;
    }
    // One call never crosses a chunk: a full chunk of 262144 bytes read with a 100000 byte buffer
    // gives 100000, 100000 and 62144.
    const std::size_t n = std::min(size, current_.bytes.size() - taken_);
    std::memcpy(buffer, current_.bytes.data() + taken_, n);
    taken_ += n;
    return n;
}

}  // namespace rk
