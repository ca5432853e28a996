/*
 * Drives the commands that set, clear and list the card images of tags and folders, and calls
 * remove_card_image directly. A set writes the image under a new name in the card folder, records
 * that path and removes the file recorded before, while a clear drops both. Removal goes by where
 * a stored path really leads, so a record pointing outside the card folder costs no foreign file.
 * The tests compare the command's answer, the recorded path and the names in the folder, since a
 * failure must leave the last two as they were.
 */
#include <gtest/gtest.h>

#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class CardImages : public test::LibraryTest {};

TEST_F(CardImages, RemovedOnlyInsideTheCardFolderAsResolved) {
    const fs::path victim = media() / "victim.webp";
    const fs::path linked_in = cards() / "linked-in.webp";
    // The two links are opposites: the first lies in the card folder and leads out of it, the
    // second lies outside and leads in. Only the second one's target may go.
    fs::create_symlink(victim, cards() / "leads-out.webp");
    fs::create_symlink(linked_in, media() / "leads-in.webp");
    // This folder's name begins with the card folder's whole name, so a plain comparison of
    // leading text would wrongly count its files as inside.
    fs::create_directories(data() / "card_thumbnails2");
    write_file(victim);
    struct Case {
        std::string stored;  // the path as the database holds it
        fs::path file;       // the file that must go or stay
        bool removed;
    };
    // The paths with "//./" and ".." show that neither spelling nor leading text decides. One
    // starts with the card folder yet climbs out to the victim, and another starts in the
    // thumbnails folder yet ends at a card.
    const Case cases[] = {
        {"", victim, false},
        {(cards() / "a.webp").string(), cards() / "a.webp", true},
        {(data() / "card_thumbnails//./b.webp").string(), cards() / "b.webp", true},
        {(thumbnails() / "../card_thumbnails/c.webp").string(), cards() / "c.webp", true},
        {(thumbnails() / "v.webp").string(), thumbnails() / "v.webp", false},
        {(cards() / "../../" / outside.path().filename() / "media/victim.webp").string(), victim, false},
        {victim.string(), victim, false},
        {(cards() / "leads-out.webp").string(), victim, false},
        {(media() / "leads-in.webp").string(), linked_in, true},
        {(data() / "card_thumbnails2/d.webp").string(), data() / "card_thumbnails2/d.webp", false},
        {cards().string(), cards(), false},
        {(data() / kDatabaseFileName).string(), data() / kDatabaseFileName, false},
    };
    for (const auto& c : cases) {
        // Files are made just before their case, so linked_in appears only after its link was
        // created. The card folder is itself a case and must not be written as a file.
        if (c.file != cards() && !fs::exists(c.file)) write_file(c.file);
        remove_card_image(c.stored, data());
        EXPECT_EQ(fs::exists(c.file), !c.removed) << c.stored;
    }
    remove_card_image((cards() / "missing.webp").string(), data());  // nothing to do, nothing reported
    // is_symlink looks at the link and not at its target, so leads-in still counts although the
    // file it led to has been removed.
    EXPECT_TRUE(fs::is_symlink(cards() / "leads-out.webp"));
    EXPECT_TRUE(fs::is_symlink(media() / "leads-in.webp"));
}

TEST_F(CardImages, NothingIsRemovedWithoutACardFolder) {
    write_file(cards() / "a.webp");
    // The card lies outside the data folder passed in here, so it has to stay although it is a
    // real card of the fixture's own folder.
    const fs::path other = outside.path() / "data";
    remove_card_image((cards() / "a.webp").string(), other);
    EXPECT_TRUE(fs::exists(cards() / "a.webp"));
}

// The two kinds of record that name a card image, driven alike.
struct CardOwner {
    const char* set;
    const char* clear;
    Json key;          // the key argument
    std::string card;  // query of the path the record names ("" for none)
};

// A tag without a card may hold null, which COALESCE turns into the empty text the tests compare
// with.
const CardOwner kOwners[] = {
    {"set_tag_thumbnail",
     "clear_tag_thumbnail",
     {{"tagId", "t"}},
     "SELECT COALESCE(representative_thumbnail, '') FROM tags WHERE id = 't'"},
    {"set_folder_thumbnail",
     "clear_folder_thumbnail",
     {{"folderPath", "/m/Folder"}},
     "SELECT thumbnail_path FROM folder_thumbnails WHERE folder_path = '/m/Folder'"},
};

// The arguments are taken by value, so the owner's key stays without an image and can be passed to
// the clear command as it is.
Json with_image(Json args, const std::string& base64) {
    args["base64Image"] = base64;
    return args;
}

TEST_F(CardImages, SetWritesAFreshFileEachTimeAndRemovesTheOldOne) {
    add_tag("t", "c");
    for (const auto& owner : kOwners) {
        const std::string first = invoke_ok(owner.set, with_image(owner.key, "UklGRi1vbmU=").dump());
        EXPECT_EQ(fs::path(first).parent_path(), cards());
        EXPECT_EQ(fs::path(first).filename().string().size(), 36u + 5u) << first;  // <uuid>.webp
        EXPECT_EQ(read_file(first), "RIFF-one");
        EXPECT_EQ(column(owner.card), first);

        // The second image must get another name, not overwrite the first. The folder listing
        // below then shows that the first file went once the record had moved on.
        const std::string second = invoke_ok(owner.set, with_image(owner.key, "UklGRi10d28=").dump());
        EXPECT_NE(second, first);
        EXPECT_EQ(read_file(second), "RIFF-two");
        EXPECT_EQ(column(owner.card), second);
        EXPECT_EQ(names_in(cards()), fs::path(second).filename().string());

        EXPECT_EQ(invoke(owner.clear, owner.key.dump()), "OK null");
        EXPECT_EQ(column(owner.card), "");
        EXPECT_EQ(names_in(cards()), "");
        EXPECT_EQ(invoke(owner.clear, owner.key.dump()), "OK null") << "nothing to clear";
    }
}

TEST_F(CardImages, ARefusedImageChangesNothing) {
    // Both records name the same old file, so a refusal for either owner that removed it would
    // show in the folder listing.
    const std::string old_card = (cards() / "old.webp").string();
    add_tag("t", "c", old_card);
    add_folder_card("/m/Folder", old_card);
    write_file(old_card);
    struct Case {
        std::string base64;
        std::string answer;
    };
    // The last text has its line break after eight symbols, hence offset 8. The decoder's own
    // message is passed on behind a prefix.
    const Case cases[] = {
        {"", "ERR Empty image data"},
        {"data:image/webp;base64,UklGRi1vbmU=", "ERR Invalid base64 image data: Invalid symbol 58, offset 4."},
        {"UklGRi1vbmU", "ERR Invalid base64 image data: Invalid padding"},
        {"UklGRi1v\nbmU=", "ERR Invalid base64 image data: Invalid symbol 10, offset 8."},
    };
    for (const auto& owner : kOwners) {
        for (const auto& c : cases) {
            EXPECT_EQ(invoke(owner.set, with_image(owner.key, c.base64).dump()), c.answer) << c.base64;
            EXPECT_EQ(column(owner.card), old_card);
            EXPECT_EQ(names_in(cards()), "old.webp");
        }
        {
            // The write starts and then fails part-way, which tests the tidying up as well as the
            // answer. The block ends the limit before the next owner's turn.
            const test::FileSizeLimit limit(4);  // the image is 8 bytes
            EXPECT_EQ(invoke(owner.set, with_image(owner.key, "UklGRi1vbmU=").dump()),
                      "ERR Failed to write thumbnail: File too large (os error 27)");
        }
        EXPECT_EQ(column(owner.card), old_card);
        EXPECT_EQ(names_in(cards()), "old.webp") << "no part-written file stays";
    }
    // With a plain file in the folder's place no card can be written. The old image went with the
    // folder here, but the record must still name it.
    fs::remove_all(cards());
    write_file(cards(), "not a folder");
    EXPECT_EQ(invoke("set_tag_thumbnail", R"({"tagId":"t","base64Image":"UklGRi1vbmU="})"),
              "ERR Not a directory (os error 20)");
    EXPECT_EQ(column(kOwners[0].card), old_card);
}

TEST_F(CardImages, AFailedRecordKeepsTheOldImage) {
    const std::string old_card = (cards() / "old.webp").string();
    add_tag("t", "c", old_card);
    write_file(old_card);
    // The trigger aborts every update of a tag, so both commands fail at the record and not at the
    // image. The old file can only survive this if it is removed after the record has changed,
    // never before.
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON tags BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(invoke("set_tag_thumbnail", R"({"tagId":"t","base64Image":"UklGRi1vbmU="})"), "ERR refused");
    EXPECT_EQ(invoke("clear_tag_thumbnail", R"({"tagId":"t"})"), "ERR refused");
    EXPECT_EQ(column(kOwners[0].card), old_card);
    EXPECT_TRUE(fs::exists(old_card));
}

TEST_F(CardImages, KeysNeedNoRecordOrFolderAndAreExactText) {
    // No tag has this id, so the image is written and its path returned, but no row is added.
    const std::string card = invoke_ok("set_tag_thumbnail", R"({"tagId":"nobody","base64Image":"UklGRi1vbmU="})");
    EXPECT_TRUE(fs::exists(card));
    EXPECT_EQ(count_rows("tags"), 0);
    invoke_ok("set_folder_thumbnail", R"({"folderPath":"/nowhere/a","base64Image":"UklGRi1vbmU="})");
    // The two paths differ only in case and must become two rows. Capital A, 65, sorts before
    // small a, 97, which gives the order expected below.
    invoke_ok("set_folder_thumbnail", R"({"folderPath":"/nowhere/A","base64Image":"UklGRi10d28="})");
    EXPECT_EQ(column("SELECT folder_path FROM folder_thumbnails ORDER BY folder_path"), "/nowhere/A,/nowhere/a");
    EXPECT_EQ(invoke("clear_folder_thumbnail", R"({"folderPath":"/nowhere/b"})"), "OK null");
    EXPECT_EQ(count_rows("folder_thumbnails"), 2);
}

TEST_F(CardImages, RecordsLeadingOutsideLoseThePathButNotTheFile) {
    const fs::path victim = media() / "victim.webp";
    write_file(victim);
    fs::create_symlink(victim, cards() / "leads-out.webp");
    const fs::path foreign = outside.path() / "other-app" / "card_thumbnails" / "f.webp";
    write_file(foreign);
    for (const auto& owner : kOwners) {
        // The stored paths are a link leading out, a file in a folder of the same name elsewhere,
        // a plain outside path and a card that no longer exists. None of them may make the set or
        // the clear fail.
        for (const auto& stored : {(cards() / "leads-out.webp").string(), foreign.string(), victim.string(),
                                   (cards() / "gone.webp").string()}) {
            add_tag("t", "c", stored);
            add_folder_card("/m/Folder", stored);
            const std::string card = invoke_ok(owner.set, with_image(owner.key, "UklGRi1vbmU=").dump());
            EXPECT_EQ(column(owner.card), card);
            EXPECT_EQ(invoke(owner.clear, owner.key.dump()), "OK null");
            // The next round adds the same tag and folder again, so both tables are emptied first.
            sql("DELETE FROM tags; DELETE FROM folder_thumbnails");
        }
    }
    // write_file was called without content above, and "x" is what it writes then.
    EXPECT_EQ(read_file(victim), "x");
    EXPECT_EQ(read_file(foreign), "x");
    EXPECT_TRUE(fs::is_symlink(cards() / "leads-out.webp"));
}

TEST_F(CardImages, FolderCardMap) {
    EXPECT_EQ(invoke("get_folder_thumbnails"), "OK {}");
    add_folder_card("/m/a", "/cards/a.webp");
    add_folder_card("/m/b", "/cards/b.webp");
    EXPECT_EQ(invoke_ok("get_folder_thumbnails"), (Json{{"/m/a", "/cards/a.webp"}, {"/m/b", "/cards/b.webp"}}));
    // SQLite keeps a blob literal as a blob even in a text column. One such row fails the whole
    // listing; it is not skipped. The index in the answer counts columns from zero.
    sql("INSERT INTO folder_thumbnails (folder_path, thumbnail_path) VALUES ('/m/c', x'07')");
    EXPECT_EQ(invoke("get_folder_thumbnails"), "ERR Invalid column type Blob at index: 1, name: thumbnail_path");
}

}  // namespace
}  // namespace rk
