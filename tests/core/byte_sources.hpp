#pragma once
// Byte sources for the tests of the manifest's readers.
#include <algorithm>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "exchange/manifest_reader.hpp"

namespace rk::test {

// Hands the text over in pieces of a few bytes, as a slow archive entry
// might, then ends, or fails with `failure`.
class TrickleSource final : public ByteSource {
public:
    explicit TrickleSource(std::string text, std::optional<std::string> failure = std::nullopt)
        : text_(std::move(text)), failure_(std::move(failure)) {}
    std::expected<std::size_t, std::string> read(char* buffer, std::size_t size) override {
        if (at_ == text_.size() && failure_) return std::unexpected(*failure_);
        const std::size_t n = std::min({size, text_.size() - at_, std::size_t{7}});
        std::copy_n(text_.data() + at_, n, buffer);
        at_ += n;
        return n;
    }

private:
    std::string text_;
    std::optional<std::string> failure_;
    std::size_t at_ = 0;
};

}  // namespace rk::test
