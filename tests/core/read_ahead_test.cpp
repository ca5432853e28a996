/*
 * Checks that ReadAhead passes on a ByteSource's bytes unchanged and in order, followed by the
 * source's end or its error. read_through drains a source through a fresh ReadAhead and returns
 * the bytes together with how they ended, so a failing source must still deliver all it gave
 * before the error. The last test lets go of a ReadAhead whose source never ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <string>
#include <utility>

#include "byte_sources.hpp"
#include "exchange/read_ahead.hpp"

namespace rk {
namespace {

// Zeros without end.
class EndlessSource final : public ByteSource {
public:
    std::expected<std::size_t, std::string> read(char* buffer, std::size_t size) override {
        std::fill_n(buffer, size, '\0');
        return size;
    }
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
    // 1 MiB is more than the whole text of about 700,000 bytes, while 5 splits it into tiny reads.
    for (std::size_t size : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{5}}) {
        test::TrickleSource ending(text);
        EXPECT_EQ(read_through(ending, size), std::pair(text, std::string("end"))) << size;
        test::TrickleSource failing(text, "i/o error: broken");
        EXPECT_EQ(read_through(failing, size), std::pair(text, std::string("error: i/o error: broken"))) << size;
    }
    test::TrickleSource empty("");
    EXPECT_EQ(read_through(empty, 16), std::pair(std::string(), std::string("end")));
}

TEST(ReadAhead, LettingGoOfAnEndlessSourceStopsItsReading) {
    EndlessSource endless;
    {
        // The inner scope destroys the reader while endless still exists, because its thread reads
        // from that source.
        ReadAhead ahead(endless);
        char buffer[100];
        ASSERT_EQ(ahead.read(buffer, sizeof buffer).value(), sizeof buffer);
    }  // returns: the reading thread has stopped
}

}  // namespace
}  // namespace rk
