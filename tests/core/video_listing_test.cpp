/*
 * Drives the video listing from three sides: the get_videos command as text, the same data in its
 * columns form, and the reader of tag links on its own. The tests fill the library through the
 * fixture's helpers or raw SQL and then compare the answer with what was stored. The state shared
 * between calls is the kept listing in state->listing, looked at and dropped here under the lock
 * of state->db. That lock sits in a short block wherever a command follows, so that it is released
 * before the command runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "core/data_layout.hpp"
#include "core/video_fields.hpp"
#include "library/video_listing.hpp"
#include "library_test_support.hpp"

namespace rk {
namespace {

class VideoListing : public test::LibraryTest {};

// The record added last must come first although the two times differ by only half a second.
// Compared as text the order is the same, because '.' sorts after '+'. An empty library answers
// with an empty array, not with an error.
TEST_F(VideoListing, ListingIsNewestFirstWithTags) {
    EXPECT_EQ(invoke("get_videos"), "OK []");
    add_video("old", "/m/old.mp4", "", "2024-01-01T00:00:00+00:00");
    add_video("new", "/m/new.mp4", "", "2024-01-01T00:00:00.5+00:00");
    add_tag("t1", "c");
    add_tag("t2", "c", "/cards/t2.webp");
    add_tag("unused", "c");
    link_tag("old", "t1");
    link_tag("old", "t2");
    const std::string answer = invoke("get_videos");
    // The first three characters are the "OK " before the JSON.
    const Json videos = Json::parse(answer.substr(3));
    ASSERT_EQ(videos.size(), 2u);
    EXPECT_EQ(videos[0]["id"], "new");
    EXPECT_EQ(videos[0]["tags"], Json::array());
    EXPECT_EQ(videos[1]["id"], "old");
    EXPECT_EQ(videos[1]["tags"].size(), 2u);
    // Searched in the raw text, because parsing would lose the order of the keys. A tag without a
    // picture must say null here, not leave the key out.
    EXPECT_NE(answer.find(R"({"id":"t1","name":"t1","category":"c","representativeThumbnail":null})"),
              std::string::npos);
    EXPECT_NE(answer.find(R"({"id":"t2","name":"t2","category":"c","representativeThumbnail":"/cards/t2.webp"})"),
              std::string::npos);
    EXPECT_EQ(answer.find("unused"), std::string::npos);
}

TEST_F(VideoListing, ListingFailsWholeOnAStrictColumn) {
    add_video("a", "/m/a.mp4");
    sql("INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at) "
        "VALUES ('b', 'b', 1, '', '/m/b.mp4', 'c')");
    sql("UPDATE videos SET rating = NULL, media_type = x'00' WHERE id = 'a'");
    // The command still succeeds here: a NULL rating and a blob as media type do not fail the
    // listing, unlike the blobs in the cases below.
    const Json videos = invoke_ok("get_videos");
    EXPECT_EQ(videos[1]["rating"], 0);
    EXPECT_EQ(videos[1]["mediaType"], "video");
    add_tag("t", "c");
    link_tag("a", "t");
    struct Case {
        const char* change;
        const char* answer;
    };
    // The changes add up and are not undone, so the order matters. The first breaks a tag's name,
    // the second also breaks a title, and the third mends only the tag, which leaves the title's
    // error as the answer.
    const Case cases[] = {
        {"UPDATE tags SET name = x'00'", "ERR Invalid column type Blob at index: 2, name: name"},
        // Both statements fail: the listing's failure is the answer.
        {"UPDATE videos SET title = x'00' WHERE id = 'b'", "ERR Invalid column type Blob at index: 1, name: title"},
        {"UPDATE tags SET name = 'n'", "ERR Invalid column type Blob at index: 1, name: title"},
    };
    for (const auto& c : cases) {
        sql(c.change);
        EXPECT_EQ(invoke("get_videos"), c.answer) << c.change;
    }
}

// Another program or an older import can store bytes that are not UTF-8.
TEST_F(VideoListing, ARecordWithTextThatIsNotUtf8ListsWithTheOthersAndShowsAsMissing) {
    const std::string present = (media() / "present.mp4").string();
    write_file(present);
    add_video("good", present, "", "2024-01-01T00:00:00+00:00");
    add_tag("t", "c");
    link_tag("good", "t");
    const std::string bad_path = media().string() + "/caf\xE9.mp4";  // Latin-1
    // The file does exist under its raw bytes, so the "missing" result at the end comes from the
    // name and not from the disk.
    write_file(bad_path);
    // The cast makes SQLite store the bytes unchanged but typed as text. A blob in the title would
    // fail the whole listing instead of reaching the replacement of bad bytes.
    seed(
        "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at) "
        "VALUES ('bad', CAST(?1 AS TEXT), 1, '', CAST(?2 AS TEXT), '2023-01-01T00:00:00+00:00')",
        std::string("caf\xE9"), bad_path);
    // The byte FF occurs nowhere in valid UTF-8, so the whole name turns into one replacement
    // character.
    seed("INSERT INTO tags (id, name, category) VALUES ('u', CAST(?1 AS TEXT), 'c')", std::string("\xFF"));
    link_tag("bad", "u");

    const Json videos = invoke_ok("get_videos");
    ASSERT_EQ(videos.size(), 2u);
    EXPECT_EQ(videos[0]["id"], "good");
    EXPECT_EQ(videos[0]["tags"][0]["name"], "t");
    EXPECT_EQ(videos[1]["title"], "caf\uFFFD");
    EXPECT_EQ(videos[1]["videoUrl"], media().string() + "/caf\uFFFD.mp4");
    EXPECT_EQ(videos[1]["tags"][0]["name"], "\uFFFD");
    // The page cannot name that file, so it is missing to the page.
    EXPECT_EQ(invoke_ok("check_missing_paths")["missing_video_ids"], Json::array({"bad"}));
}

// The listing is kept between calls; every kind of write, through the app's
// own connection or any other, makes the next call read the library again.
TEST_F(VideoListing, KeptListingIsReadAgainAfterEveryWrite) {
    add_video("a", "/m/a.mp4", "", "2024-01-01T00:00:00+00:00");
    add_tag("t", "c");
    // Fills the kept listing ahead of the first request, and the block below checks that it holds
    // the very text that get_videos sends after "OK ".
    prepare_video_listing(*state);
    const std::string first = invoke("get_videos");
    {
        auto db = state->db.lock();
        ASSERT_TRUE(state->listing.has_value());
        EXPECT_EQ(state->listing->records, first.substr(3));
    }
    EXPECT_EQ(invoke("get_videos"), first);

    // A second connection to the same database file. Its writes bypass state->db, so a listing
    // that watched only its own connection would go stale.
    Database other = *Database::open(state->data_folder / kDatabaseFileName, OpenMode::library);
    struct Write {
        const char* what;
        std::function<void()> write;
        std::function<void(const Json&)> check;
    };
    // Each write builds on the earlier ones: the renamed tag shows only because the link was made
    // before, and the deletion empties the library only because it names both records.
    const Write writes[] = {
        {"a command", [&] { invoke_ok("update_video_rating", R"({"videoId":"a","rating":2})"); },
         [](const Json& v) { EXPECT_EQ(v[0]["rating"], 2); }},
        {"a tag link", [&] { link_tag("a", "t"); }, [](const Json& v) { EXPECT_EQ(v[0]["tags"].size(), 1u); }},
        {"a tag's own row", [&] { sql("UPDATE tags SET name = 'renamed'"); },
         [](const Json& v) { EXPECT_EQ(v[0]["tags"][0]["name"], "renamed"); }},
        {"another connection",
         [&] { ASSERT_TRUE(other.run("UPDATE videos SET title = 'from elsewhere'").has_value()); },
         [](const Json& v) { EXPECT_EQ(v[0]["title"], "from elsewhere"); }},
        {"a new record", [&] { add_video("b", "/m/b.mp4", "", "2025-01-01T00:00:00+00:00"); },
         [](const Json& v) { EXPECT_EQ(v.size(), 2u); }},
        {"a deletion", [&] { invoke_ok("delete_videos", R"({"videoIds":["a","b"]})"); },
         [](const Json& v) { EXPECT_EQ(v, Json::array()); }},
    };
    // The page's compact columns are kept beside the records and dropped with them.
    const auto columns = [&] { return get_videos(AnswerForm::columns, *state, host).value().text; };
    // Drops the kept listing and builds the columns anew, as the reference for what the kept ones
    // should say. The inner block releases the lock before columns() runs.
    const auto built_afresh = [&] {
        {
            auto db = state->db.lock();
            state->listing.reset();
        }
        return columns();
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.what);
        // Asking for the columns before the write makes sure that there is something kept to go
        // stale. The records are then asked for first, so columns left over from before would show
        // in the comparisons below.
        const std::string before = columns();
        write.write();
        write.check(invoke_ok("get_videos"));
        const std::string kept = columns();
        EXPECT_NE(kept, before);
        EXPECT_EQ(kept, built_afresh());
    }
}

// Numbers that repeat go as runs, others as they are; the page reads both.
TEST_F(VideoListing, ColumnsOfRepeatedNumbersGoAsRunsOnlyWhenShorter) {
    // In a fresh table the rowids run from 1 to 12. The durations are therefore all different,
    // while the ratings are ten zeros and two threes.
    for (int at = 0; at < 12; ++at) add_video("v" + std::to_string(at), "/m/" + std::to_string(at) + ".mp4");
    sql("UPDATE videos SET duration = rowid, rating = CASE WHEN rowid > 10 THEN 3 ELSE 0 END");
    const Json columns = Json::parse(get_videos(AnswerForm::columns, *state, host).value().text);
    // The answer is one array: the header entries come first, then the columns in their compact
    // order, hence the offset.
    const auto column_of = [&](std::string_view name) -> const Json& {
        return columns[compact_header.size() + compact_column(video_field_of_column(name))];
    };
    ASSERT_TRUE(column_of("duration").is_array());
    // Runs would need a value and a count for each of the 12 different durations, 24 numbers
    // instead of 12, so the plain array stays.
    EXPECT_EQ(column_of("duration").size(), 12u);
    EXPECT_EQ(column_of("needs_external_player"), Json::parse(R"({"runs":[0,12]})"));
    const Json& ratings = column_of("rating")["runs"];
    ASSERT_TRUE(ratings.is_array());
    std::multiset<int> expanded;
    // Runs are pairs of value and count, so 0,10,3,2 expands to ten zeros and two threes. The
    // multiset leaves open in which order the records come.
    for (std::size_t at = 0; at + 1 < ratings.size(); at += 2)
        for (int left = ratings[at + 1].get<int>(); left > 0; --left) expanded.insert(ratings[at].get<int>());
    EXPECT_EQ(expanded, (std::multiset<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3}));
}

// The link table on its own: enough records to grow its table several
// times, records without links, and tags shared between records.
TEST_F(VideoListing, TagLinksGroupEveryLinkByRecord) {
    constexpr int kRecords = 300;
    for (int tag = 0; tag < 3; ++tag) add_tag("t" + std::to_string(tag), "c", tag == 0 ? "/cards/t0.webp" : "");
    std::size_t expected_bytes = 0;
    const std::string tag_json[] = {
        R"({"id":"t0","name":"t0","category":"c","representativeThumbnail":"/cards/t0.webp"})",
        R"({"id":"t1","name":"t1","category":"c","representativeThumbnail":null})",
        R"({"id":"t2","name":"t2","category":"c","representativeThumbnail":null})",
    };
    for (int record = 0; record < kRecords; ++record) {
        const std::string id = "v" + std::to_string(record);
        add_video(id, "/m/" + id + ".mp4");
        // Record n carries the tags t0 .. t(n % 4 - 1): none for every fourth.
        for (int tag = 0; tag < record % 4; ++tag) {
            link_tag(id, "t" + std::to_string(tag));
            // One byte more than the tag's JSON is counted for each link. Four records in a row
            // carry 0+1+2+3 links, which makes 450 links for the 300 records.
            expected_bytes += tag_json[tag].size() + 1;
        }
    }

    TagLinks links(0);
    auto db = state->db.lock();
    ASSERT_TRUE(links.read(*db).has_value());
    for (int record = 0; record < kRecords; ++record) {
        std::set<std::string> carried;
        // tags_of gives numbers that tag_json turns into text. Comparing sets leaves the order of
        // a record's tags open.
        for (const std::uint32_t tag : links.tags_of("v" + std::to_string(record))) carried.insert(links.tag_json(tag));
        // The range ends after record % 4 entries: record 5 expects only t0, and record 8 an empty
        // set.
        std::set<std::string> expected(tag_json, tag_json + record % 4);
        EXPECT_EQ(carried, expected) << record;
    }
    EXPECT_TRUE(links.tags_of("unknown").empty());
    EXPECT_EQ(links.json_bytes(), expected_bytes);
}

// A blob in the category fails the read as a whole, and the error names the column and its index,
// counted from zero.
TEST_F(VideoListing, TagLinksReadEveryColumnStrictly) {
    add_video("v", "/m/v.mp4");
    add_tag("t", "c");
    link_tag("v", "t");
    sql("UPDATE tags SET category = x'00'");
    TagLinks links(1);
    auto db = state->db.lock();
    const auto read = links.read(*db);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().message, "Invalid column type Blob at index: 3, name: category");
}

}  // namespace
}  // namespace rk
