#include <gtest/gtest.h>

#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class CardImages : public test::LibraryTest {};

TEST_F(CardImages, RemovedOnlyInsideTheCardFolderAsResolved) {
    const fs::path victim = media() / "victim.webp";
    const fs::path linked_in = cards() / "linked-in.webp";
    fs::create_symlink(victim, cards() / "leads-out.webp");
    fs::create_symlink(linked_in, media() / "leads-in.webp");
    fs::create_directories(data() / "card_thumbnails2");
    write_file(victim);
    struct Case {
        std::string stored;  // the path as the database holds it
        fs::path file;       // the file that must go or stay
        bool removed;
    };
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
        {(data() / "reelkeep.db").string(), data() / "reelkeep.db", false},
    };
    for (const auto& c : cases) {
        if (c.file != cards() && !fs::exists(c.file))
            write_file(c.file);
        remove_card_image(c.stored, data());
        EXPECT_EQ(fs::exists(c.file), !c.removed) << c.stored;
    }
    remove_card_image((cards() / "missing.webp").string(), data());  // nothing to do, nothing reported
    EXPECT_TRUE(fs::is_symlink(cards() / "leads-out.webp"));
    EXPECT_TRUE(fs::is_symlink(media() / "leads-in.webp"));
}

TEST_F(CardImages, NothingIsRemovedWithoutACardFolder) {
    write_file(cards() / "a.webp");
    const fs::path other = outside.path() / "data";
    remove_card_image((cards() / "a.webp").string(), other);
    EXPECT_TRUE(fs::exists(cards() / "a.webp"));
}

TEST_F(CardImages, FolderCardMap) {
    EXPECT_EQ(invoke("get_folder_thumbnails"), "OK {}");
    add_folder_card("/m/a", "/cards/a.webp");
    add_folder_card("/m/b", "/cards/b.webp");
    EXPECT_EQ(invoke_ok("get_folder_thumbnails"), (Json{{"/m/a", "/cards/a.webp"}, {"/m/b", "/cards/b.webp"}}));
    sql("INSERT INTO folder_thumbnails (folder_path, thumbnail_path) VALUES ('/m/c', x'07')");
    EXPECT_EQ(invoke("get_folder_thumbnails"), "ERR Invalid column type Blob at index: 1, name: thumbnail_path");
}

}  // namespace
}  // namespace rk
