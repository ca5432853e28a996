#pragma once
// The manifest's byte window: the bytes as the parser reads them, checked as
// they arrive, with the part from the last token on kept for looking back.
// A value (a text, a number, a key ...) longer than a fixed limit is refused
// as it arrives; white space, and a separator within it, is no part of one.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/manifest_reader.hpp"

namespace rk::manifest {

inline bool is_white_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class ManifestInput {
public:
    ManifestInput(ByteSource& source, std::uint64_t limit);

    bool at_end() { return pos_ == window_.size() && !refill(); }
    char current() const { return window_[pos_]; }
    void advance() { ++pos_; }
    // Absolute offset of the next byte the parser reads.
    std::size_t offset() const { return base_ + pos_; }

    // The byte at an absolute offset at or after the kept point; -1 past the
    // end. Of the white space dropped or passed over there, a white-space
    // byte.
    int byte_at(std::size_t at) {
        while (at >= base_ + window_.size())
            if (!refill()) return -1;
        if (at < base_) return separator_ && at == separator_->offset ? separator_->byte : ' ';
        return static_cast<unsigned char>(window_[at - base_]);
    }
    // Bytes before `at`, the end of a token, are no longer needed. A token
    // longer than the value limit stops the reading.
    void keep_from(std::size_t at);

    // "line L column C" of the point after `index` bytes.
    std::string position(std::size_t index) const;

    // Reads the rest, checking it, without keeping it.
    void drain();

    const std::optional<std::string>& failure() const { return failure_; }

private:
    // A separator dropped with the white space around it: the fault finder
    // still reads it there. (A fault never lies at it: the parser takes a
    // separator only where one may stand.)
    struct DroppedSeparator {
        std::size_t offset;
        char byte;
    };

    bool refill();
    bool stop(std::optional<std::string> failure);
    // Drops the bytes the parser no longer needs, when they are `at_least`.
    void drop_unneeded(std::size_t at_least);
    // Counts the lines of `bytes`, which stand at the window's start and are
    // leaving it, or come after an empty window and never enter it.
    void pass_over(std::string_view bytes);
    // Where the value after the kept point begins: past white space and one
    // separator ("," or ":") with white space on both sides; `end` when it
    // has not begun before `end`. The separator's offset goes to `separator`.
    std::size_t value_start(std::size_t end, std::optional<std::size_t>* separator = nullptr) const;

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
    std::optional<DroppedSeparator> separator_;  // of the gap after the kept point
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
