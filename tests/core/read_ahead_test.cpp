#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "exchange/read_ahead.hpp"

namespace rk {
namespace {

// Gives `text` a few bytes at a time, then `failure` or the end; or, with no
// text, zeros without end.
class PiecewiseSource final : public ByteSource {
public:
    PiecewiseSource(std::string text, std::optional<std::string> failure, bool endless = false)
        : text_(std::move(text)), failure_(std::move(failure)), endless_(endless) {}
    std::expected<std::size_t, std::string> read(char* buffer, std::size_t size) override {
        if (endless_) {
            std::fill_n(buffer, size, '\0');
            return size;
        }
        if (at_ == text_.size()) {
            if (failure_) return std::unexpected(*failure_);
            return 0;
        }
        const std::size_t n = std::min({size, text_.size() - at_, std::size_t{7}});
        std::copy_n(text_.data() + at_, n, buffer);
        at_ += n;
        return n;
    }

private:
    std::string text_;
    std::optional<std::string> failure_;
    bool endless_;
    std::size_t at_ = 0;
};

// Everything `source` gives through a ReadAhead, read `size` bytes at a time,
// and how it ended.
std::pair<std::string, std::string> read_through(ByteSource& source, std::size_t size) {
    ReadAhead ahead(source);
    std::string got, buffer(size, '\0');
    for (;;) {
        auto n = ahead.read(buffer.data(), size);
        if (!n) return {got, "error: " + n.error()};
        if (*n == 0) return {got, "end"};
        got.append(buffer, 0, *n);
    }
}

TEST(ReadAhead, HandsOverTheBytesInOrderThenTheEndOrTheError) {
    std::string text;
    for (int i = 0; text.size() < 700'000; ++i) text += std::to_string(i) + ',';
    for (std::size_t size : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{5}}) {
        PiecewiseSource ending(text, std::nullopt);
        EXPECT_EQ(read_through(ending, size), std::pair(text, std::string("end"))) << size;
        PiecewiseSource failing(text, "i/o error: broken");
        EXPECT_EQ(read_through(failing, size), std::pair(text, std::string("error: i/o error: broken"))) << size;
    }
    PiecewiseSource empty("", std::nullopt);
    EXPECT_EQ(read_through(empty, 16), std::pair(std::string(), std::string("end")));
}

TEST(ReadAhead, LettingGoOfAnEndlessSourceStopsItsReading) {
    PiecewiseSource endless("", std::nullopt, true);
    {
        ReadAhead ahead(endless);
        char buffer[100];
        ASSERT_EQ(ahead.read(buffer, sizeof buffer).value(), sizeof buffer);
    }  // returns: the reading thread has stopped
}

}  // namespace
}  // namespace rk
