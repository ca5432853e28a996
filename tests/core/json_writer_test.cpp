/*
 * Checks that json_quote and ascii_only_json give text that an independent parser reads back
 * unchanged, and pins the exact escapes for a few inputs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json_writer.hpp"

namespace rk {
namespace {

// Escapes land at every offset of the eight-byte blocks and reads back.
TEST(JsonWriter, StringsReadBackWhateverTheyHold) {
    const std::string specials[] = {"\"", "\\", "\n", "\t", std::string(1, '\0'), "\x1f", "\x7f", "é", "名", "/"};
    for (const auto& special : specials) {
        // Twenty offsets pass through each position of an eight-byte block at least twice.
        for (std::size_t at = 0; at < 20; ++at) {
            const std::string text = std::string(at, 'a') + special + std::string(19 - at, 'b');
            const std::string json = json_quote(text);
            EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), text) << json;
        }
    }
    EXPECT_EQ(json_quote("a\"b\\c\nd\x01"), R"("a\"b\\c\nd\u0001")");
    EXPECT_EQ(json_quote(""), R"("")");
}

TEST(JsonWriter, AsciiOnlyTextReadsBackTheSame) {
    const std::string text = "a é 名 😀 \"q\" \\ end";
    const std::string json = json_quote(text);
    const std::string ascii = ascii_only_json(json);
    // The emoji lies above U+FFFF, so it takes a surrogate pair, d83d then de00; escapes already
    // present stay as they are.
    EXPECT_EQ(ascii, R"("a \u00e9 \u540d \ud83d\ude00 \"q\" \\ end")");
    EXPECT_EQ(nlohmann::json::parse(ascii).get<std::string>(), text);
    EXPECT_EQ(ascii_only_json(R"({"k":[1,2.5,null]})"), R"({"k":[1,2.5,null]})");
}

}  // namespace
}  // namespace rk
