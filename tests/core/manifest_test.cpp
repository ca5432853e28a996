/*
 * Checks how a library export is printed as JSON and read back, down to the message, line and
 * column given for refused text. Small documents come from doc, and with swaps one piece of them,
 * so a case shows just what differs from a good manifest. Tables of such texts run through
 * read_error, while full_document supplies the filled export for the printing, round-trip and
 * large-text tests. Later tests read from a source, where the error also tells whether reading or
 * parsing failed. Expected columns are counted from the layout of doc and kVideo, so adding one
 * character to either shifts them.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "byte_sources.hpp"
#include "core/json_writer.hpp"
#include "exchange/manifest.hpp"
#include "exchange/manifest_reader.hpp"

namespace rk {
namespace {

// A one-line manifest with the given lists and further members.
std::string doc(const std::string& videos = "[]", const std::string& tags = "[]", const std::string& video_tags = "[]",
                const std::string& playlists = "[]", const std::string& playlist_videos = "[]",
                const std::string& extra = "") {
    // With the defaults this is 155 characters, with the list of videos opening at column 68 and
    // the closing brace at column 155. The extra text lands where that brace stood, so it must
    // bring its own leading comma. There is no bookmarks member, which shows that the reader can
    // do without one.
    return R"({"version":1,"exported_at":"t","source_app_data_dir":"/d","videos":)" + videos + R"(,"tags":)" + tags +
           R"(,"video_tags":)" + video_tags + R"(,"playlists":)" + playlists + R"(,"playlist_videos":)" +
           playlist_videos + R"(,"folder_thumbnails":[])" + extra + "}";
}

// Leaves out needs_external_player and custom_thumbnail, so it gives twelve of a row's fourteen
// values. It holds one closing brace, and a case can therefore add members at the end by replacing
// that brace.
const std::string kVideo =
    R"({"id":"v","title":"t","duration":1,"thumbnail_url":"","video_url":"/m/v.mp4","created_at":"c","rating":0,)"
    R"("resolution":null,"file_size":null,"media_type":"video","artist":null,"album":null})";

std::string with(std::string text, const std::string& from, const std::string& to) {
    // Only the first match is replaced. The text must contain `from`: otherwise find gives npos,
    // and replace throws std::out_of_range.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Success becomes the word "read", so that accepted and refused texts can share one table of
// answers.
std::string read_error(const std::string& text) {
    auto read = test::read_manifest_text(text);
    return read ? "read" : read.error();
}

// The values are ones a printer or reader could lose: negative numbers, the largest 32-bit rating,
// a null beside an empty string, and a bookmark for v9, a video that the export does not hold.
LibraryExport full_document() {
    LibraryExport d;
    d.exported_at = "2024-05-01T10:00:00.123+00:00";
    d.source_app_data_dir = "/home/a/.local/share/app";
    d.videos.push_back({"v1", "q\"b\\t\tc\x01/名", 61, "/t/v1.webp", "/m/v1.mp4", "c1", -3, "1920x1080", 1234, "video",
                        "artist", std::nullopt, true, false});
    d.videos.push_back({"v2", "", 0, "", "/m/v2.mp3", "c2", 2147483647, std::nullopt, std::nullopt, "audio",
                        std::nullopt, "album", false, true});
    // One tag has no picture and the other an empty one. They must stay apart, as null and "",
    // both in print and after reading back.
    d.tags = {{"t1", "n", "c", std::nullopt}, {"t2", "m", "c", ""}};
    d.video_tags = {{"v1", "t1"}};
    d.playlists = {{"p1", "list", "c3"}};
    d.playlist_videos = {{"p1", "v1", -1}};
    d.folder_thumbnails = {{"/m", "/cards/x.webp"}};
    d.bookmarks = {{"v1", "bm_1", 12.0, "data:a"}, {"v9", "bm_2", 0.000001, ""}};
    return d;
}

TEST(Manifest, EmptyLibraryPrintsEveryKeyWithEmptyLists) {
    LibraryExport d;
    d.exported_at = "t";
    d.source_app_data_dir = "/d";
    // An empty list stays on one line as [], and no newline follows the last brace. The version is
    // not set here, yet 1 must be printed.
    EXPECT_EQ(serialize_library_export(d),
              "{\n  \"version\": 1,\n  \"exported_at\": \"t\",\n  \"source_app_data_dir\": \"/d\",\n"
              "  \"videos\": [],\n  \"tags\": [],\n  \"video_tags\": [],\n  \"playlists\": [],\n"
              "  \"playlist_videos\": [],\n  \"folder_thumbnails\": [],\n  \"bookmarks\": []\n}");
}

TEST(Manifest, RowsPrintIndentedWithEscapesNullsAndNumbers) {
    LibraryExport d = full_document();
    d.videos.resize(1);
    d.tags.resize(2);
    d.bookmarks.resize(2);
    const std::string text = serialize_library_export(d);
    // The block runs from the videos into the tags, so it fixes the order of the members and the
    // comma between the lists as well as the indentation.
    const std::string expected_video = R"(  "videos": [
    {
      "id": "v1",
      "title": "q\"b\\t\tc\u0001/名",
      "duration": 61,
      "thumbnail_url": "/t/v1.webp",
      "video_url": "/m/v1.mp4",
      "created_at": "c1",
      "rating": -3,
      "resolution": "1920x1080",
      "file_size": 1234,
      "media_type": "video",
      "artist": "artist",
      "album": null,
      "needs_external_player": true,
      "custom_thumbnail": false
    }
  ],
  "tags": [
    {
      "id": "t1",
      "name": "n",
      "category": "c",
      "representative_thumbnail": null
    },
    {
      "id": "t2",
      "name": "m",
      "category": "c",
      "representative_thumbnail": ""
    }
  ],)";
    EXPECT_NE(text.find(expected_video), std::string::npos) << text;
    // A whole number of seconds keeps its fraction, which marks it as a real; the second
    // bookmark's 0.000001 takes the exponent form.
    EXPECT_NE(text.find(R"(      "time": 12.0,)"), std::string::npos);
    EXPECT_NE(text.find(R"(      "time": 1e-6,)"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\n  ]\n}"));
}

TEST(Manifest, FloatingPointForm) {
    // The pairs stand on both sides of each change of form: 0.00001 is written out but 0.000001
    // becomes 1e-6, and 1e15 is written out with ".0" but 1e16 becomes 1e+16. JSON has no NaN, so
    // that prints as null.
    const std::pair<double, const char*> cases[] = {
        {12.0, "12.0"},         {83.458, "83.458"},  {0.5, "0.5"},
        {0.00001, "0.00001"},   {0.000001, "1e-6"},  {1.5e-7, "1.5e-7"},
        {1e16, "1e+16"},        {2.5e20, "2.5e+20"}, {1e15, "1000000000000000.0"},
        {123456.5, "123456.5"}, {0.0, "0.0"},        {-0.0, "-0.0"},
        {-300.0, "-300.0"},     {NAN, "null"},
    };
    // The text is compared, not the number, because 0.0 and -0.0 are equal as doubles and would
    // hide a lost sign.
    for (const auto& [number, text] : cases) EXPECT_EQ(format_json_double(number), text) << text;
}

TEST(Manifest, ReadsBackWhatItPrints) {
    const LibraryExport d = full_document();
    auto read = test::read_manifest_text(serialize_library_export(d));
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, d);
}

TEST(Manifest, ReadsOtherFormsOfTheSameDocument) {
    struct Case {
        std::string text;
        std::size_t videos;
    };
    const std::string nested_extra = R"(,"last_position":{"a":[1,{"b":null}],"c":"d"},"x":[])";
    // A key the manifest does not know may even come twice, as "x" does, and the version may be 0
    // or 7. In the array forms values go by position and trailing ones may be left off: the video
    // row stops before its two flags, the document before its bookmarks.
    const Case cases[] = {
        {doc() + " \n\t\r", 0},
        {doc("[" + kVideo + "]"), 1},
        // Members in another order and keys that are not the record's.
        {R"({"tags":[],"video_tags":[],"x":1,"x":2,"playlists":[],"playlist_videos":[],"folder_thumbnails":[],)"
         R"("videos":[],"source_app_data_dir":"/d","exported_at":"t","version":7})",
         0},
        {doc("[" + with(kVideo, "}", nested_extra + "}") + "]"), 1},
        // Array forms: a video row of twelve values, a document of nine.
        {doc(R"([["v","t",1,"","/m","c",0,null,null,"video",null,null]])"), 1},
        {R"([0,"t","/d",[],[],[],[],[],[]])", 0},
    };
    for (const auto& c : cases) {
        auto read = test::read_manifest_text(c.text);
        ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error();
        EXPECT_EQ(read->videos.size(), c.videos);
        EXPECT_TRUE(read->bookmarks.empty());
        for (const auto& video : read->videos) {
            // The videos in the table never give this flag, so false is the reader's default for
            // it.
            EXPECT_FALSE(video.needs_external_player);
            EXPECT_FALSE(video.resolution.has_value());
        }
    }
    // The object may omit representative_thumbnail, but the array row must spell out its null: a
    // row of three values is refused in the next test.
    auto tags = test::read_manifest_text(doc("[]", R"([{"id":"a","name":"n","category":"c"},["b","n","c",null]])"));
    ASSERT_TRUE(tags.has_value());
    EXPECT_FALSE(tags->tags[0].representative_thumbnail.has_value());
    EXPECT_FALSE(tags->tags[1].representative_thumbnail.has_value());
    // The closing brace is cut off to append the list. A time written as the integer 12 is
    // accepted as 12.0, while a position written as 2.0 is refused, since only the real field
    // takes both forms.
    auto bookmark =
        test::read_manifest_text(doc().substr(0, doc().size() - 1) +
                                 R"(,"bookmarks":[{"video_id":"v","bookmark_id":"b","time":12,"thumbnail":""}]})");
    ASSERT_TRUE(bookmark.has_value());
    EXPECT_EQ(bookmark->bookmarks[0].time, 12.0);
    auto negative =
        test::read_manifest_text(doc("[]", "[]", "[]", "[]", R"([{"playlist_id":"p","video_id":"v","position":-1}])"));
    ASSERT_TRUE(negative.has_value());
    EXPECT_EQ(negative->playlist_videos[0].position, -1);
}

TEST(Manifest, RefusalsNameTheFaultAndWhereReadingStopped) {
    const std::string bookmarks = R"(,"bookmarks":)";
    struct Case {
        std::string text;
        std::string message;
    };
    // Columns count from 1, and the extra text of doc starts at column 155: in `,"x":[1,]` the
    // bracket after the comma is column 163. A wrong scalar is reported at its last character, a
    // wrong map just before it opens (67, with the list due at 68), a missing field at the closing
    // brace and a repeated key at the end of its second name. A null still counts as given, so a
    // second resolution is a duplicate. Text that ends early reports its last column, which is 0
    // right after a newline.
    const Case cases[] = {
        {R"({"version":1})", "missing field `exported_at` at line 1 column 13"},
        {"\xEF\xBB\xBF" + doc(), "expected value at line 1 column 1"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"5", "invalid type: integer `5`, expected struct LibraryExport at line 1 column 1"},
        {doc() + "x", "trailing characters at line 1 column 156"},
        {doc("[" + with(kVideo, R"("title":"t")", R"("title":"t","title":"u")") + "]"),
         "duplicate field `title` at line 1 column 97"},
        {doc("[" + with(kVideo, R"("resolution":null)", R"("resolution":null,"resolution":"1x1")") + "]"),
         "duplicate field `resolution` at line 1 column 203"},
        {doc("[" + with(kVideo, R"("album":null)", R"("album":null,"needs_external_player":null)") + "]"),
         "invalid type: null, expected a boolean at line 1 column 284"},
        {doc(R"([["v","t",1,"","/m","c",0,null,null,"video",null]])"),
         "invalid length 11, expected struct VideoRow with 14 elements at line 1 column 116"},
        {doc("[" + with(kVideo, R"("rating":0)", R"("rating":2.0)") + "]"),
         "invalid type: floating point `2.0`, expected i32 at line 1 column 174"},
        {doc("[" + with(kVideo, R"("duration":1)", R"("duration":"x")") + "]"),
         "invalid type: string \"x\", expected i64 at line 1 column 104"},
        {with(doc(), R"("version":1)", R"("version":-1)"),
         "invalid value: integer `-1`, expected u32 at line 1 column 13"},
        {with(doc(), R"("version":1)", R"("version":-0)"),
         "invalid type: floating point `-0.0`, expected u32 at line 1 column 13"},
        {doc("[]", R"([["i","n","c"]])"),
         "invalid length 3, expected struct TagRow with 4 elements at line 1 column 91"},
        {doc("[]", R"([["i","n","c",null,5]])"), "trailing characters at line 1 column 97"},
        {doc("[]", "[]", R"([{"video_id":"v","tag_id":"a","tag_id":"a"}])"),
         "duplicate field `tag_id` at line 1 column 131"},
        {doc("[]", "[]", "[]", "[]", "[]", bookmarks + R"([{"bookmark_id":"b","thumbnail":""}])"),
         "missing field `video_id` at line 1 column 202"},
        // The manifest is read in the order written: video_id's fault comes first.
        {doc("[]", "[]", "[]", "[]", "[]",
             bookmarks + R"([{"video_id":1,"time":null,"bookmark_id":"b","thumbnail":""}])"),
         "invalid type: integer `1`, expected a string at line 1 column 181"},
        {doc("[]", "[]", "[]", "[]", R"([{"playlist_id":"p","video_id":"v","position":2.0}])"),
         "invalid type: floating point `2.0`, expected i64 at line 1 column 178"},
        {doc("[]", "[]", "[]", R"(["x"])"),
         "invalid type: string \"x\", expected struct PlaylistRow at line 1 column 112"},
        {doc("[]", "[]", "[]", "[]", "[]", bookmarks + "null"),
         "invalid type: null, expected a sequence at line 1 column 171"},
        {doc("{}"), "invalid type: map, expected a sequence at line 1 column 67"},
        // Syntax faults, in a member that is not the manifest's.
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":[1,])"), "trailing comma at line 1 column 163"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":1,)"), "trailing comma at line 1 column 162"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x" 1)"), "expected `:` at line 1 column 160"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":{1:2})"), "key must be a string at line 1 column 161"},
        {doc("[]", "[]", "[]", "[]", "[]", ",\"x\":\"a\x01\""),
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 162"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":"\q")"), "invalid escape at line 1 column 162"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":"\udc00")"),
         "lone leading surrogate in hex escape at line 1 column 166"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":"\ud800x")"), "unexpected end of hex escape at line 1 column 167"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":tru)"), "expected ident at line 1 column 163"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":01)"), "invalid number at line 1 column 161"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":1e999)"), "number out of range at line 1 column 164"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":-)"), "invalid number at line 1 column 161"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":[1 2])"), "expected `,` or `]` at line 1 column 163"},
        {doc("[]", "[]", "[]", "[]", "[]", R"(,"x":{"a":1 "b":2})"), "expected `,` or `}` at line 1 column 167"},
        {R"({"version":1)", "EOF while parsing an object at line 1 column 12"},
        {R"({"x":[1)", "EOF while parsing a list at line 1 column 7"},
        {R"({"x":[1,)", "EOF while parsing a value at line 1 column 8"},
        {R"({"x":"ab)", "EOF while parsing a string at line 1 column 8"},
        {"{\n\"x\":\n", "EOF while parsing a value at line 3 column 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error(c.text), c.message) << c.text;
}

using test::TrickleSource;

TEST(Manifest, LargeStreamedDocumentReportsTheFaultsLineAndColumn) {
    LibraryExport d = full_document();
    for (int i = 0; i < 1000; ++i) {
        // Taken as a copy, since push_back may move the rows and leave a reference to the first
        // one dangling.
        VideoRow row = d.videos[0];
        row.id = "video-" + std::to_string(i);
        d.videos.push_back(row);
    }
    const std::string text = serialize_library_export(d);
    TrickleSource whole(text);
    // The largest limit switches the size check off in effect, so only the content can fail.
    auto read = test::read_whole_manifest(whole, UINT64_MAX);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(*read, d);

    // The last row's duration as a string, megabytes into the text.
    std::string broken = text;
    // Searching from the end finds row video-999, so the 1001 rows before it must be read without
    // fault. The 14 replaced below is the length of the text searched for.
    const std::size_t at = broken.rfind("\"duration\": 61");
    broken.replace(at, 14, "\"duration\": \"61\"");
    // The new text is 16 characters long, so this is one past the closing quote, the last
    // character of the wrong value.
    const std::size_t stop = at + 16;
    const auto line = std::count(broken.begin(), broken.begin() + static_cast<long>(stop), '\n') + 1;
    // The distance from the start of the line to `stop` equals the 1-based column of the closing
    // quote: six spaces of indentation and 16 characters give column 22.
    const auto column = stop - (broken.rfind('\n', stop - 1) + 1);
    TrickleSource faulty(broken);
    auto refused = test::read_whole_manifest(faulty, UINT64_MAX);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "invalid type: string \"61\", expected i64 at line " + std::to_string(line) +
                                           " column " + std::to_string(column));
    EXPECT_EQ(refused.error().stage, ManifestFailure::Stage::parsing);
}

TEST(Manifest, ReadingFaultsComeBeforeParseFaults) {
    struct Case {
        std::string text;
        std::uint64_t limit;
        std::string message;
    };
    // Each text has two faults, or one in a member the manifest ignores, and the reading fault
    // must win. In the last, the trailing comma lies within the first 50 bytes, but the text is
    // 106 bytes long, so the parse fault has to wait until the size is known.
    const Case cases[] = {
        {"{\"x\" \xFF", UINT64_MAX, "stream did not contain valid UTF-8"},
        {doc("[]", "[]", "[]", "[]", "[]", ",\"x\":\"\xC3\""), UINT64_MAX, "stream did not contain valid UTF-8"},
        {"[1, ] " + std::string(100, ' '), 50, "the manifest is larger than 50 bytes"},
    };
    for (const auto& c : cases) {
        TrickleSource source(c.text);
        auto read = test::read_whole_manifest(source, c.limit);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().stage, ManifestFailure::Stage::reading);
        EXPECT_EQ(read.error().message, c.message);
    }
}

// A value is held to the limit at its own size in the text, quotes
// included; white space, however long and wherever it stands, is no value,
// and a fault after it keeps its place.
TEST(Manifest, ValuesAreBoundedAtTheLimitTheMessageNames) {
    constexpr std::size_t kLimit = 4194304;
    const std::string too_long = "the manifest holds a value longer than 4194304 bytes";
    // Five mebibytes, more than the four a value may have, so a reader that counted white space as
    // part of a value would refuse it.
    const std::string spaces(5 << 20, ' ');
    // The value takes length + 2 bytes with its quotes: kLimit - 2 letters meet the limit exactly,
    // and one more goes over.
    const auto with_text = [](std::size_t length) {
        return with(doc(), R"("exported_at":"t")", R"("exported_at":")" + std::string(length, 'a') + "\"");
    };
    const struct {
        std::string text;
        std::string answer;
    } cases[] = {
        {with_text(kLimit - 2), "read"},
        {with_text(kLimit - 1), too_long},
        {with(doc(), R"("version")", R"(")" + std::string(kLimit - 2, 'k') + R"(":0,"version")"), "read"},
        {with(doc(), R"("version")", R"(")" + std::string(kLimit - 1, 'k') + R"(":0,"version")"), too_long},
        {doc() + spaces, "read"},
        {spaces + doc() + "\n" + spaces, "read"},
        {with(doc(), R"("videos":[])", R"("videos")" + spaces + ":" + spaces + "[" + spaces + "]" + spaces), "read"},
        {with(doc(), R"(,"tags")", spaces + "," + spaces + R"("tags")"), "read"},
        {doc() + spaces + "x",
         fmt::format("trailing characters at line 1 column {}", doc().size() + spaces.size() + 1)},
        {"{\"x\"\n" + spaces + "," + spaces + "1}", fmt::format("expected `:` at line 2 column {}", spaces.size() + 1)},
        {"{\"x\":1\n" + spaces + ":" + spaces + "}",
         fmt::format("expected `,` or `}}` at line 2 column {}", spaces.size() + 1)},
        {"{\"x\":1,\n" + spaces + "}", fmt::format("trailing comma at line 2 column {}", spaces.size() + 1)},
        {"[1,\n" + spaces + "]", fmt::format("trailing comma at line 2 column {}", spaces.size() + 1)},
        // A byte-order mark after white space is no white space either.
        {spaces + "\xEF\xBB\xBF" + doc(), fmt::format("expected value at line 1 column {}", spaces.size() + 1)},
        {"  \xEF\xBB\xBF" + doc(), "expected value at line 1 column 3"},
    };
    // Only the start of the text is shown on failure, as these texts run to megabytes.
    for (const auto& c : cases) EXPECT_EQ(read_error(c.text), c.answer) << c.text.substr(0, 40);
}

TEST(Manifest, DeepNestingIsRefusedWithoutGoingDeep) {
    // The prefix has 5 characters and the 128th bracket is refused, hence column 133. The other
    // 99872 brackets must not be descended into.
    const std::string text = R"({"x":)" + std::string(100000, '[');
    EXPECT_EQ(read_error(text), "recursion limit exceeded at line 1 column 133");
    // The object and 127 lists inside it are still allowed, so reading reaches the end and
    // complains of the missing version instead. The cut at 21 characters drops the rest of the
    // message.
    EXPECT_EQ(read_error(R"({"x":)" + std::string(127, '[') + std::string(127, ']') + "}").substr(0, 21),
              "missing field `versio");
}

}  // namespace
}  // namespace rk
