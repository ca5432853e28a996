/*
 * Runs the commands that look up, change, rename, delete and check single records, and compares
 * the exact answer text. Most tests then read the database with column() and look at the disk,
 * because a command that touches both must leave them in agreement, above all when it fails.
 * Tables of cases often run against one library without a reset, so a row may depend on what the
 * rows before it stored. The rename tests also restart the program state to see an interrupted
 * rename settled from its note.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>

#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class Videos : public test::LibraryTest {};

// The blanket update makes all four records alike, and the later ones set single records apart, so
// the order of the statements matters. Only "b" then matches "a": "c" is a second longer and
// "nosize" has no size. A different media type does not prevent a match, and a record is not its
// own duplicate.
TEST_F(Videos, DuplicatesShareDurationAndSize) {
    add_video("a", "/m/a.mp4");
    add_video("b", "/m/b.mp3");
    add_video("c", "/m/c.mp4");
    add_video("nosize", "/m/n.mp4");
    sql("UPDATE videos SET file_size = 100, duration = 60");
    sql("UPDATE videos SET media_type = 'audio' WHERE id = 'b'");
    sql("UPDATE videos SET duration = 61 WHERE id = 'c'");
    sql("UPDATE videos SET file_size = NULL WHERE id = 'nosize'");
    // The record without a size finds nothing although "a" and "b" last as long: an unknown size
    // equals no other. An unknown id is an error, not an empty list.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"videoId":"a"})", R"(OK [{"existingId":"b","existingTitle":"b","duration":60,"fileSize":100}])"},
        {R"({"videoId":"c"})", "OK []"},
        {R"({"videoId":"nosize"})", "OK []"},
        {R"({"videoId":"none"})", "ERR Query returned no rows"},
    };
    for (const auto& [args, expected] : cases) EXPECT_EQ(invoke("check_duplicates", args), expected) << args;
}

TEST_F(Videos, PerVideoFields) {
    add_video("v", "/m/v.mp4");
    struct Case {
        const char* command;
        const char* args;
        const char* answer;
        const char* query;
        const char* stored;
    };
    // The rows run in order on one record, and the stored value carries over. The -3 must survive
    // both the refused 2.5 and the rating for an unknown id, which answers OK yet changes no row.
    // The position sent as 12 is stored and read back as 12.0. In the metadata queries, quote()
    // turns NULL into the word NULL, since joining a bare NULL with || would make the whole result
    // NULL.
    const Case cases[] = {
        {"update_video_rating", R"({"videoId":"v","rating":5})", "OK null", "SELECT rating FROM videos", "5"},
        {"update_video_rating", R"({"videoId":"v","rating":-3})", "OK null", "SELECT rating FROM videos", "-3"},
        {"update_video_rating", R"({"videoId":"v","rating":2.5})",
         "ERR invalid args `rating` for command `update_video_rating`: invalid type: floating point `2.5`, expected "
         "i32",
         "SELECT rating FROM videos", "-3"},
        {"update_video_rating", R"({"videoId":"none","rating":1})", "OK null", "SELECT rating FROM videos", "-3"},
        {"update_video_position", R"({"videoId":"v","position":12})", "OK null", "SELECT last_position FROM videos",
         "12.0"},
        {"get_video_position", R"({"videoId":"v"})", "OK 12.0", "SELECT last_position FROM videos", "12.0"},
        {"get_video_position", R"({"videoId":"none"})", "ERR Query returned no rows",
         "SELECT last_position FROM videos", "12.0"},
        // Trimmed at both ends of every White_Space character; empty becomes NULL.
        {"update_video_metadata", "{\"videoId\":\"v\",\"artist\":\"\u3000 Artist\u00a0\\t\",\"album\":\" A \"}",
         "OK null", "SELECT artist || '|' || album FROM videos", "Artist|A"},
        {"update_video_metadata", "{\"videoId\":\"v\",\"artist\":\" \u3000 \",\"album\":\"B\"}", "OK null",
         "SELECT quote(artist) || '|' || album FROM videos", "NULL|B"},
        // Leaving a value out clears it.
        {"update_video_metadata", R"({"videoId":"v","artist":"X"})", "OK null",
         "SELECT artist || '|' || quote(album) FROM videos", "X|NULL"},
        {"update_video_metadata", R"({"videoId":"v","artist":5})",
         "ERR invalid args `artist` for command `update_video_metadata`: invalid type: integer `5`, expected a "
         "string",
         "SELECT artist FROM videos", "X"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(invoke(c.command, c.args), c.answer) << c.command << c.args;
        // Read back after refusals too, so that an error which had already written something would
        // show.
        EXPECT_EQ(column(c.query), c.stored) << c.command << c.args;
    }
}

class RenameVideo : public test::LibraryTest {
protected:
    std::string at(const std::string& name) const { return (media() / name).string(); }
    std::string rename(const std::string& id, const std::string& name) {
        // Building the arguments as JSON escapes the name, so that quotes, NUL and other special
        // characters reach the command as they are.
        return invoke("rename_video", Json{{"videoId", id}, {"newName", name}}.dump());
    }
};

TEST_F(RenameVideo, RenamesTheFileKeepingItsExtension) {
    struct Case {
        std::string stored;  // file name of the record, under media()
        bool file_exists;
        std::string new_name;
        std::string new_file;  // expected file name
    };
    // The extension starts at the last dot, so "a.b.webm" keeps only ".webm". A leading dot starts
    // none: ".hidden" counts as having no extension and gets ".mp4", like "clip". A dot at the end
    // is an extension of its own and stays, so "dot." becomes "z.".
    const Case cases[] = {
        {"clip.mkv", true, "新しい名前", "新しい名前.mkv"},
        {"gone.mp4", false, "still", "still.mp4"},  // no file: only the record changes
        {"clip", true, "x", "x.mp4"},
        {".hidden", true, "y", "y.mp4"},
        {"dot.", true, "z", "z."},
        {"a.b.webm", true, "same name", "same name.webm"},
        {"keep.mp4", true, "keep", "keep.mp4"},  // the same name renames nothing
        {"case.mp4", true, "Case", "Case.mp4"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "v" + std::to_string(n++);
        add_video(id, at(c.stored));
        // The id is the file's content, which later proves that the file at the new name is the
        // one that was moved and not a new or foreign one.
        if (c.file_exists) write_file(at(c.stored), id);
        // The answer is the new path as a JSON string, so the expected path goes through dump() to
        // get the same quotes and escapes.
        EXPECT_EQ(rename(id, c.new_name), "OK " + Json(at(c.new_file)).dump()) << c.stored;
        EXPECT_EQ(column("SELECT title || '|' || video_url FROM videos WHERE id = ?1", id),
                  c.new_name + "|" + at(c.new_file));
        if (c.file_exists) {
            std::ifstream moved(at(c.new_file));
            std::string content;
            moved >> content;
            EXPECT_EQ(content, id) << c.stored;
            // For "keep.mp4" the old and the new name are the same, and the file must of course
            // still be there.
            if (c.stored != c.new_file) {
                EXPECT_FALSE(fs::exists(at(c.stored))) << c.stored;
            }
        } else {
            // A rename without a file must not create one.
            EXPECT_FALSE(fs::exists(at(c.new_file)));
        }
    }
    EXPECT_FALSE(fs::exists(data() / kRenameNote)) << "a finished rename leaves no note";
}

TEST_F(RenameVideo, RefusesNamesThatAreNotOneFileName) {
    add_video("v", at("clip.mp4"));
    write_file(at("clip.mp4"));
    // The name with a NUL needs its length given, because a string built from the bare literal
    // would end at the NUL and be the valid name "a".
    const std::pair<std::string, std::string> cases[] = {
        {"", "ERR Invalid name: the new name is empty"},
        {".", "ERR Invalid name: the new name cannot be \".\" or \"..\""},
        {"..", "ERR Invalid name: the new name cannot be \".\" or \"..\""},
        {"../up", "ERR Invalid name: the new name cannot contain \"/\" or NUL characters"},
        {"sub/x", "ERR Invalid name: the new name cannot contain \"/\" or NUL characters"},
        {std::string("a\0b", 3), "ERR Invalid name: the new name cannot contain \"/\" or NUL characters"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(rename("v", name), expected) << Json(name).dump();
    // Checked once after all the refusals: neither the title nor the path may have changed, and
    // the file still has its name.
    EXPECT_EQ(column("SELECT title || '|' || video_url FROM videos"), "v|" + at("clip.mp4"));
    EXPECT_TRUE(fs::exists(at("clip.mp4")));
}

// A plain rename would overwrite the foreign file or the symbolic link without a word. Between two
// hard links to one file it reports success and does nothing, which would leave the record with a
// new path and both names on disk. All three must be refused alike.
TEST_F(RenameVideo, NeverReplacesAnotherName) {
    // What stands at the new name: another file, or a link to the record's own file.
    const std::function<void(const std::string&, const std::string&)> occupants[] = {
        [](const std::string&, const std::string& to) { write_file(to, "theirs"); },
        [](const std::string& from, const std::string& to) { fs::create_symlink(from, to); },
        [](const std::string& from, const std::string& to) { fs::create_hard_link(from, to); },
    };
    int n = 0;
    for (const auto& occupy : occupants) {
        const std::string id = "v" + std::to_string(n), own = at(id + ".mp4"), taken = at("taken" + id + ".mp4");
        add_video(id, own);
        write_file(own, "mine");
        // The record's file must exist first, since a hard link needs a target.
        occupy(own, taken);
        EXPECT_EQ(rename(id, "taken" + id), "ERR Failed to rename file: " + taken + " already exists") << n;
        // symlink_status looks at the name itself and does not follow links, so these two lines
        // show that the own file was not turned into a link and that whatever stood at the new
        // name still stands.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(own))) << n;
        EXPECT_TRUE(fs::exists(fs::symlink_status(taken))) << n;
        EXPECT_EQ(column("SELECT video_url FROM videos WHERE id = '" + id + "'"), own);
        ++n;
    }
    std::string content;
    // Only the first round puts a foreign file at the new name, so only there can lost content be
    // told from kept content.
    std::ifstream(at("takenv0.mp4")) >> content;
    EXPECT_EQ(content, "theirs");
}

// The new path is free on disk, so the refusal comes from the unique video_url in the database and
// not from the check for an existing file. After it, file and record must both be back at the old
// name.
TEST_F(RenameVideo, FileTakesItsOldNameBackWhenTheRecordCannotChange) {
    add_video("v", at("clip.mp4"));
    add_video("w", at("taken.mp4"));  // holds the new path; its file is gone
    write_file(at("clip.mp4"));
    EXPECT_EQ(rename("v", "taken"), "ERR UNIQUE constraint failed: videos.video_url");
    EXPECT_TRUE(fs::exists(at("clip.mp4")));
    EXPECT_FALSE(fs::exists(at("taken.mp4")));
    EXPECT_EQ(column("SELECT title || '|' || video_url FROM videos WHERE id = 'v'"), "v|" + at("clip.mp4"));
}

TEST_F(RenameVideo, AnInterruptedRenameIsFinishedAtTheNextStart) {
    // The note a rename leaves while its file moves, as a crash leaves it.
    const fs::path note = data() / kRenameNote;
    // Builds the note as JSON with full paths. The new title is "new" in every note, so a record
    // that still says "old" was not changed.
    const auto interrupted = [&](const std::string& old_name, const std::string& new_name) {
        return Json{{"videoId", "v"}, {"oldPath", at(old_name)}, {"newPath", at(new_name)}, {"newTitle", "new"}}.dump();
    };
    struct Case {
        std::string note;
        std::string file_now;  // where the file stands after the crash
        std::string record;    // title and file name after the restart
    };
    // The first two cases have the same note and differ only in where the file stands, and that
    // alone decides whether the record gets the new name or keeps the old one. The third note is
    // not valid JSON, and the start must succeed regardless.
    const Case cases[] = {
        {interrupted("old.mp4", "new.mp4"), "new.mp4", "new|new.mp4"},  // moved, not yet stored
        {interrupted("old.mp4", "new.mp4"), "old.mp4", "old|old.mp4"},  // not moved yet
        {R"({"videoId": "v", "old)", "old.mp4", "old|old.mp4"},         // cut short while noting
    };
    for (const auto& c : cases) {
        // The rounds share one data folder, so the record and the media files of the round before
        // are cleared first.
        sql("DELETE FROM videos");
        fs::remove_all(media());
        // Inserted directly because the title has to differ from the id, so that a changed title
        // can be seen.
        seed(
            "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at) "
            "VALUES ('v', 'old', 1, '', ?1, 'c')",
            at("old.mp4"));
        write_file(at(c.file_now));
        write_file(note, c.note);
        // The old state goes before the new one opens on the same folder, as in a real restart.
        // Opening is what settles the note.
        state.reset();
        auto reopened = open_program_state(data(), host.console);
        ASSERT_TRUE(reopened.has_value());
        // The fixture's helpers work on state, so the reopened one must take its place before
        // column() is called.
        state = std::move(*reopened);
        // Splits the expected record at the bar: "new|new.mp4" becomes "new|" followed by the full
        // path of new.mp4.
        const auto bar = c.record.find('|');
        EXPECT_EQ(column("SELECT title || '|' || video_url FROM videos"),
                  c.record.substr(0, bar + 1) + at(c.record.substr(bar + 1)))
            << c.note;
        // The note must be gone in every case, the unreadable one included.
        EXPECT_FALSE(fs::exists(note)) << c.note;
    }
}

// A bare file name has no folder to put the new name in and is refused. For a file in the root the
// folder is "/", and joining must give "/x.mp4" without a doubled slash. No file exists there, so
// only the record changes.
TEST_F(RenameVideo, PathsWithoutAFolderOrRecord) {
    add_video("bare", "clip.mp4");
    add_video("root", "/clip-at-root-that-does-not-exist.mp4");
    EXPECT_EQ(rename("bare", "x"), "ERR Cannot determine parent directory");
    EXPECT_EQ(rename("root", "x"), "OK \"/x.mp4\"");
    EXPECT_EQ(rename("none", "x"), "ERR Query returned no rows");
}

class DeleteVideos : public test::LibraryTest {
protected:
    // Takes the list as JSON text, so that a case can write it exactly as the page would send it.
    std::string remove(const std::string& ids_json) {
        return invoke("delete_videos", "{\"videoIds\":" + ids_json + "}");
    }
};

TEST_F(DeleteVideos, CountsDeletedRecords) {
    add_video("a", "/m/a.mp4");
    // The count is of records that went, not of ids received: "a" named twice counts once, and
    // named again afterwards it counts zero, without an error.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "OK 0"},
        {R"(["none"])", "OK 0"},
        {R"(["a","a"])", "OK 1"},
        {R"(["a"])", "OK 0"},
    };
    for (const auto& [ids, expected] : cases) EXPECT_EQ(remove(ids), expected) << ids;
}

TEST_F(DeleteVideos, RemovesLinksFirstAndLeavesNoOrphans) {
    add_video("a", "/m/a.mp4");
    add_video("b", "/m/b.mp4");
    add_tag("t", "c");
    add_playlist("p");
    link_tag("a", "t");
    link_tag("b", "t");
    add_entry("p", "a", 0);
    add_entry("p", "b", 1);
    EXPECT_EQ(remove(R"(["a"])"), "OK 1");
    // column() joins several rows with commas, so a plain "b" also shows that no second row is
    // left. The tag and the playlist themselves must outlast the deleted record.
    EXPECT_EQ(column("SELECT video_id FROM video_tags"), "b");
    EXPECT_EQ(column("SELECT video_id FROM playlist_videos"), "b");
    EXPECT_EQ(column("SELECT id FROM tags"), "t");
    EXPECT_EQ(column("SELECT id FROM playlists"), "p");
    EXPECT_EQ(column("SELECT COUNT(*) FROM video_tags WHERE video_id NOT IN (SELECT id FROM videos)"), "0");
    EXPECT_EQ(column("SELECT COUNT(*) FROM playlist_videos WHERE video_id NOT IN (SELECT id FROM videos)"), "0");
}

TEST_F(DeleteVideos, RemovesThumbnailsOnlyInsideTheThumbnailFolder) {
    struct Case {
        std::string thumbnail;  // as stored
        fs::path file;          // the file it names
        bool removed;
    };
    const fs::path victim = media() / "victim.webp";
    // The link lies inside the thumbnail folder but leads out of it. Its target is written later,
    // in the loop.
    fs::create_symlink(victim, thumbnails() / "link.webp");
    // What counts is where the path leads and not how it is spelled. Doubled slashes, "." and a
    // ".." that comes back still end inside the folder, so those files go. Paths that end
    // elsewhere stay, even when their text begins with the thumbnail folder, and so does the
    // folder itself.
    const Case cases[] = {
        {(thumbnails() / "v0.webp").string(), thumbnails() / "v0.webp", true},
        {(data() / "thumbnails//./v1.webp").string(), thumbnails() / "v1.webp", true},
        {(thumbnails() / "../thumbnails/v2.webp").string(), thumbnails() / "v2.webp", true},
        // Outside: another folder, a "../" path and a link that leads out.
        {(thumbnails() / "../../" / outside.path().filename() / "media/victim.webp").string(), victim, false},
        {victim.string(), victim, false},
        {(thumbnails() / "link.webp").string(), victim, false},
        {(cards() / "card.webp").string(), cards() / "card.webp", false},
        {thumbnails().string(), thumbnails(), false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "v" + std::to_string(n++);
        // Runs before each deletion, so the file surely exists when the command is called. The
        // case that names the folder has nothing to write.
        if (!fs::is_directory(c.file)) write_file(c.file);
        add_video(id, "/m/" + id + ".mp4", c.thumbnail);
        // The record is deleted even when its thumbnail must stay: a path outside the folder is
        // passed over and is no error.
        EXPECT_EQ(remove("[\"" + id + "\"]"), "OK 1") << c.thumbnail;
        EXPECT_EQ(fs::exists(c.file), !c.removed) << c.thumbnail;
    }
    // The link was not followed, and it was not removed either.
    EXPECT_TRUE(fs::is_symlink(thumbnails() / "link.webp"));
}

// A folder's card belongs to the records in that folder. It has to stay while one of them is left
// and go with the last.
TEST_F(DeleteVideos, FolderCardGoesWithTheFolderLastRecord) {
    const std::string one = (media() / "one").string(), two = (media() / "two").string();
    add_video("a", one + "/a.mp4");
    add_video("b", one + "/b.mp4");
    add_video("c", two + "/c.mp4");
    add_video("d", "/elsewhere/d.mp4");
    write_file(cards() / "one.webp");
    write_file(cards() / "two.webp");
    write_file(media() / "outside-card.webp");
    add_folder_card(one, (cards() / "one.webp").string());
    add_folder_card(two, (cards() / "two.webp").string());
    add_folder_card("/elsewhere", (media() / "outside-card.webp").string());

    EXPECT_EQ(remove(R"(["a"])"), "OK 1");  // one of two: both stay
    // Folder "one" still holds "b", so its row and its picture stay.
    EXPECT_EQ(column("SELECT folder_path FROM folder_thumbnails ORDER BY folder_path"),
              "/elsewhere," + one + "," + two);
    EXPECT_TRUE(fs::exists(cards() / "one.webp"));

    // This takes the last record of three folders in one call. With no rows left, column() gives
    // an empty string.
    EXPECT_EQ(remove(R"(["b","c","d"])"), "OK 3");
    EXPECT_EQ(column("SELECT folder_path FROM folder_thumbnails"), "");
    EXPECT_FALSE(fs::exists(cards() / "one.webp"));
    EXPECT_FALSE(fs::exists(cards() / "two.webp"));
    EXPECT_TRUE(fs::exists(media() / "outside-card.webp"));  // row gone, file outside the card folder stays
}

// The thumbnail path names the media file itself, so neither the record's video path nor its
// thumbnail path may lead to the file being removed.
TEST_F(DeleteVideos, NeverDeletesTheMediaFile) {
    write_file(media() / "a.mp4");
    add_video("a", (media() / "a.mp4").string(), (media() / "a.mp4").string());
    EXPECT_EQ(remove(R"(["a"])"), "OK 1");
    EXPECT_TRUE(fs::exists(media() / "a.mp4"));
}

TEST_F(DeleteVideos, ARefusalChangesNothingAndNamesItsOwnCause) {
    struct Case {
        const char* refusal;  // what keeps "b" from going
        const char* undo;
        const char* answer;
    };
    // Both refusals strike only at "b", in the middle of the list, so work already done for
    // another record has to be taken back. The second makes the deletion of the links fail, and
    // the answer must be that first error, not one from a later step.
    const Case cases[] = {
        // a link row that the command does not know of
        {"CREATE TABLE notes (video_id TEXT REFERENCES videos(id)); INSERT INTO notes VALUES ('b')", "DROP TABLE notes",
         "ERR FOREIGN KEY constraint failed"},
        // a link deletion that fails, as when another writer holds the database
        {"CREATE TRIGGER keep BEFORE DELETE ON video_tags WHEN old.video_id = 'b' "
         "BEGIN SELECT RAISE(ABORT, 'links held elsewhere'); END",
         "DROP TRIGGER keep", "ERR links held elsewhere"},
    };
    add_tag("t", "c");
    for (const char* id : {"a", "b", "c"}) {
        write_file(thumbnails() / (std::string(id) + ".webp"));
        add_video(id, "/m/" + std::string(id) + ".mp4", (thumbnails() / (std::string(id) + ".webp")).string());
        link_tag(id, "t");
    }
    for (const auto& c : cases) {
        sql(c.refusal);
        EXPECT_EQ(remove(R"(["a","b","c"])"), c.answer);
        EXPECT_EQ(column("SELECT id FROM videos ORDER BY id"), "a,b,c") << c.answer;
        EXPECT_EQ(column("SELECT video_id FROM video_tags ORDER BY video_id"), "a,b,c") << c.answer;
        // Thumbnails cannot be rolled back as rows can, so none may be removed before the database
        // has accepted the whole deletion.
        EXPECT_EQ(names_in(thumbnails()), "a.webp,b.webp,c.webp") << c.answer;
        // Lifts the refusal so that the next case fails for its own reason only.
        sql(c.undo);
    }
}

class MissingPathsCheck : public test::LibraryTest {};

TEST_F(MissingPathsCheck, ReportsMissingFoldersOnceAndMissingFiles) {
    EXPECT_EQ(invoke("check_missing_paths"), R"(OK {"missing_video_ids":[],"missing_folder_paths":[]})");
    // Both records under "gone" are reported, but their folder is named once. The folder of
    // "under-file" exists, though as a file, so its record is reported and its path is not in the
    // list of missing folders.
    const std::string here = media().string(), gone = (media() / "gone").string();
    write_file(media() / "present.mp4");
    fs::create_directories(media() / "a-folder.mp4");
    write_file(media() / "file-not-folder");
    add_video("present", here + "/present.mp4");
    add_video("missing", here + "/missing.mp4");
    add_video("folder", here + "/a-folder.mp4");  // a path that names a folder counts as present
    add_video("g1", gone + "/1.mp4");
    add_video("g2", gone + "/2.mp4");
    add_video("under-file", here + "/file-not-folder/x.mp4");  // folder is a file: the record is reported
    add_video("bare", "no-folder.mp4");                        // never reported
    const Json answer = invoke_ok("check_missing_paths");
    // Sorted because this test leaves the order of the ids open.
    auto ids = answer["missing_video_ids"].get<std::vector<std::string>>();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"g1", "g2", "missing", "under-file"}));
    EXPECT_EQ(answer["missing_folder_paths"], Json::array({gone}));
}

TEST_F(MissingPathsCheck, ALargeFolderIsTestedFileByFile) {
    // More files than one thread's share, so that the shares' edges are crossed.
    const std::string here = media().string();
    std::vector<std::string> expected;
    // One transaction around the 1300 inserts spares a commit for each of them.
    sql("BEGIN");
    for (int at = 0; at < 1300; ++at) {
        // Padded to four digits, so that the ids sort as text in the same order as by number.
        const std::string id = fmt::format("v{:04}", at);
        // Every seventh file is missing, starting with v0003, which spreads gaps over the whole
        // range. The neighbours 511 and 512 are added by hand because that rule hits neither: 511
        // % 7 is 0 and 512 % 7 is 1. That makes 188 missing files.
        if (at % 7 == 3 || at == 511 || at == 512) expected.push_back(id);
        else write_file(media() / (id + ".mp4"));
        add_video(id, here + "/" + id + ".mp4");
    }
    sql("COMMIT");
    const Json answer = invoke_ok("check_missing_paths");
    // Compared without sorting, so the results must come back in the order of the records, however
    // the work was divided.
    EXPECT_EQ(answer["missing_video_ids"].get<std::vector<std::string>>(), expected);
    EXPECT_EQ(answer["missing_folder_paths"], Json::array());
}

}  // namespace
}  // namespace rk
