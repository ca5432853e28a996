/*
 * Checks the text that leaves the program: how a library row, a database error, a timestamp, an id
 * and a command's result look once written out. The row tests go through a fixture: they write a
 * row with plain SQL, read it back with the application's reader and compare the JSON, so a change
 * in key order or in a fallback shows as a string difference. The remaining tests need no fixture
 * and compare results with fixed strings or patterns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "commands/results.hpp"
#include "core/ids.hpp"
#include "core/records.hpp"
#include "core/timestamps.hpp"
#include "core/video_fields.hpp"
#include "test_support.hpp"

namespace rk {
namespace {

using namespace std::chrono;

class Records : public test::LibraryFixture {
protected:
    // Reads the one video row through the reader the listing uses.
    std::string video_json() {
        // The lock lasts until the function returns, so it is free again when the caller runs its
        // next statement. A read error comes back as text with ERR in front, which lets one string
        // comparison cover both outcomes.
        auto db = state->db.lock();
        auto video = db->query_row("SELECT " + video_column_list() + " FROM videos", read_video);
        if (!video) return "ERR " + video.error().message;
        return to_json_text(*video);
    }
};

TEST_F(Records, VideoWithNullOptionalColumnsHasEveryKey) {
    sql("INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, rating) "
        "VALUES ('v', 'T \"q\"', 7, '/t.webp', '/a b.mp4', '2024-01-01T00:00:00+00:00', NULL)");
    EXPECT_EQ(video_json(),
              R"({"id":"v","title":"T \"q\"","duration":7,"thumbnailUrl":"/t.webp","videoUrl":"/a b.mp4","tags":[],)"
              R"("rating":0,"createdAt":"2024-01-01T00:00:00+00:00","resolution":null,"fileSize":null,)"
              R"("mediaType":"video","artist":null,"album":null,"lastPosition":0.0,"needsExternalPlayer":false,)"
              R"("customThumbnail":false})");
}

TEST_F(Records, LenientColumnsFallBackStrictColumnsFail) {
    sql("INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at) "
        "VALUES ('v', 't', 1, '', '/x', 'c')");
    struct Case {
        const char* update;
        const char* expected_fragment;
    };
    // The updates pile up on the same row, so each case looks for its own fragment instead of the
    // whole object. 9e999 overflows to infinity, which JSON cannot hold, and 3000000000 is above
    // the 32-bit limit 2147483647, so rating falls back to 0. The title literal is split before A
    // because A is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"media_type = x'00'", R"("mediaType":"video")"},
        {"media_type = 'audio'", R"("mediaType":"audio")"},
        {"media_type = 'other'", R"("mediaType":"other")"},
        {"needs_external_player = 2", R"("needsExternalPlayer":true)"},
        {"needs_external_player = 'yes'", R"("needsExternalPlayer":false)"},
        {"last_position = 42", R"("lastPosition":42.0)"},
        {"last_position = 9e999", R"("lastPosition":null)"},
        {"resolution = x'01'", R"("resolution":null)"},
        {"rating = 3000000000", R"("rating":0)"},
        {"file_size = 12", R"("fileSize":12)"},
        // Text that is not UTF-8 shows with U+FFFD in place of each bad sequence.
        {"title = CAST(x'ff41' AS TEXT)",
         "\"title\":\"\xEF\xBF\xBD"
         "A\""},
        {"artist = CAST(x'41c3' AS TEXT)", "\"artist\":\"A\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        sql(std::string("UPDATE videos SET ") + c.update);
        EXPECT_NE(video_json().find(c.expected_fragment), std::string::npos) << c.update << " -> " << video_json();
    }
    // Unlike the columns above, duration has no fallback: text in it fails the whole row. The
    // index counts from zero, so id is 0, title 1 and duration 2.
    sql("UPDATE videos SET title = 't', duration = 'five'");
    EXPECT_EQ(video_json(), "ERR Invalid column type Text at index: 2, name: duration");
}

TEST(DatabaseErrors, AccessLayerTexts) {
    test::TempDir dir;
    auto db = Database::open(dir.path() / "x.db", OpenMode::library);
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->execute_batch("CREATE TABLE t (a INTEGER UNIQUE)").has_value());
    EXPECT_EQ(db->execute("INSERT INTO t VALUES (?1)").error().message,
              "Wrong number of parameters passed to query. Got 0, needed 1");
    EXPECT_EQ(db->execute("SELECT 1").error().message, "Execute returned results - did you mean to call query?");
    // This needs the table still empty, so it has to stay above the insert that succeeds.
    EXPECT_EQ(db->query_row("SELECT a FROM t", [](const Statement& r) { return r.int64(0); }).error().message,
              "Query returned no rows");
    // The offset counts from zero: SELECT and its space take 0 to 6, so nope starts at 7.
    EXPECT_EQ(db->prepare("SELECT nope FROM t").error().message,
              "no such column: nope in SELECT nope FROM t at offset 7");
    ASSERT_TRUE(db->execute("INSERT INTO t VALUES (?1)", std::int64_t{1}).has_value());
    EXPECT_EQ(db->execute("INSERT INTO t VALUES (?1)", std::int64_t{1}).error().message,
              "UNIQUE constraint failed: t.a");
    EXPECT_EQ(db->query_row("SELECT 5000000000", [](const Statement& r) { return r.int32(0); }).error().message,
              "Integer 5000000000 out of range at index 0");
}

TEST(Timestamps, FractionDropsWholeGroupsOfZeros) {
    const auto base = sys_days{2024y / 3 / 5} + 6h + 7min + 8s;
    struct Case {
        nanoseconds fraction;
        const char* expected;
    };
    // Digits come in groups of three: 1'500'000 ns is 001 500 000, whose last group is zero and is
    // dropped, which leaves .001500. A zero fraction loses its point as well.
    const Case cases[] = {
        {0ns, "2024-03-05T06:07:08+00:00"},
        {500'000'000ns, "2024-03-05T06:07:08.500+00:00"},
        {1'500'000ns, "2024-03-05T06:07:08.001500+00:00"},
        {123'456'789ns, "2024-03-05T06:07:08.123456789+00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_timestamp(base + c.fraction), c.expected);
    // Timestamps keep their order when compared as text: the plus sign after a whole second sorts
    // before the point of a fraction.
    EXPECT_LT(format_timestamp(base), format_timestamp(base + 1ms));
}

TEST(Ids, VersionFourForm) {
    // The third group starts with the version, 4, and the fourth with the variant bits 10, which
    // allow 8, 9, a or b.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string a = new_uuid_v4();
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_NE(a, new_uuid_v4());
}

TEST(ResultWriters, CompactJsonByKind) {
    EXPECT_EQ(make_reply(std::expected<void, std::string>{}).body, "null");
    EXPECT_EQ(make_reply(std::expected<double, std::string>{12.0}).body, "12.0");
    EXPECT_EQ(make_reply(std::expected<double, std::string>{0.1}).body, "0.1");
    EXPECT_EQ(make_reply(std::expected<double, std::string>{INFINITY}).body, "null");
    // The largest 64-bit value would be rounded on its way through a double and would turn
    // negative as a signed integer.
    EXPECT_EQ(make_reply(std::uint64_t{18446744073709551615u}).body, "18446744073709551615");
    EXPECT_EQ(make_reply(std::pair<std::int64_t, std::string>{5, "1x1"}).body, R"([5,"1x1"])");
    EXPECT_EQ(make_reply(std::map<std::string, std::uint32_t>{{"/a", 1}}).body, R"({"/a":1})");
    EXPECT_EQ(make_reply(std::vector<std::vector<std::string>>{{"a"}, {}}).body, R"([["a"],[]])");
    EXPECT_EQ(make_reply(std::string("\x01\n")).body, R"("\u0001\n")");
    // An error's text becomes the body as it stands, without JSON quotes, and ok tells the two
    // forms apart.
    const auto refused = make_reply(std::expected<int, std::string>{std::unexpected("no")});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.body, "no");
}

}  // namespace
}  // namespace rk
