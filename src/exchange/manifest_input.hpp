#pragma once
// The manifest's byte window: the bytes as the parser reads them, checked as
// they arrive, with the part from the last token on kept for looking back.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "exchange/manifest_reader.hpp"

namespace rk::manifest {

class ManifestInput {
public:
    ManifestInput(ByteSource& source, std::uint64_t limit);

    bool at_end() { return pos_ == window_.size() && !refill(); }
    char current() const { return window_[pos_]; }
    void advance() { ++pos_; }
    // Absolute offset of the next byte the parser reads.
    std::size_t offset() const { return base_ + pos_; }

    // The byte at an absolute offset at or after the kept point; -1 past the
    // end.
    int byte_at(std::size_t at) {
        while (at >= base_ + window_.size())
            if (!refill()) return -1;
        return static_cast<unsigned char>(window_[at - base_]);
    }
    // Bytes before `at` are no longer needed.
    void keep_from(std::size_t at) { keep_ = at; }

    // "line L column C" of the point after `index` bytes.
    std::string position(std::size_t index) const;

    // Reads the rest, checking it, without keeping it.
    void drain();

    const std::optional<std::string>& failure() const { return failure_; }

private:
    bool refill();
    bool stop(std::optional<std::string> failure);
    void drop_unneeded();

    ByteSource& source_;
    const std::uint64_t limit_;
    std::unique_ptr<char[]> chunk_;
    std::string window_;
    std::size_t base_ = 0;  // absolute offset of window_[0]
    std::size_t pos_ = 0;
    std::size_t keep_ = 0;
    std::uint64_t total_ = 0;
    std::size_t unchecked_ = 0;  // bytes of an unfinished UTF-8 sequence at the end
    std::size_t lines_before_ = 0;
    std::optional<std::size_t> last_newline_before_;
    bool ended_ = false;
    std::optional<std::string> failure_;
};

// The parser's way into ManifestInput.
struct InputIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    ManifestInput* input = nullptr;  // null: the end

    char operator*() const { return input->current(); }
    InputIterator& operator++() {
        input->advance();
        return *this;
    }
    bool operator==(const InputIterator& other) const {
        const bool end = input == nullptr || input->at_end();
        const bool other_end = other.input == nullptr || other.input->at_end();
        return end && other_end;
    }
};

}  // namespace rk::manifest
