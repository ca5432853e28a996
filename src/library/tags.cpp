/*
 * Keeps tags and their links to records in the database, under the lock held by the program state.
 * A category has no row of its own: it is text on each tag, so renaming or deleting one acts on
 * all the tags that carry it. Deleting also concerns card image files on disk, so those commands
 * read the file names first, delete the rows in a transaction, release the lock and only then
 * remove the files.
 */
#include "library/tags.hpp"

#include "core/database.hpp"
#include "core/ids.hpp"
#include "core/names.hpp"
#include "library/card_images.hpp"

namespace rk {

namespace {

// Shared by the single and the bulk command; both bind the record id first and the tag id second.
// A link that would break a uniqueness rule is skipped without an error, so a bulk run carries on
// past it.
constexpr const char* kLinkTag = "INSERT OR IGNORE INTO video_tags (video_id, tag_id) VALUES (?1, ?2)";

}  // namespace

DbResult<std::vector<Tag>> get_tags(ProgramState& state) {
    auto db = state.db.lock();
    std::vector<Tag> tags;
    // No ORDER BY: insertion order, which the page uses to place new categories.
    auto listed = db->for_each_row("SELECT id, name, category, representative_thumbnail FROM tags",
                                   [&](const Statement& row) -> DbResult<void> {
                                       auto tag = read_tag(row);
                                       if (!tag) return std::unexpected(tag.error());
                                       tags.push_back(std::move(*tag));
                                       return {};
                                   });
    if (!listed) return std::unexpected(listed.error());
    return tags;
}

DbResult<Tag> create_tag(const std::string& name, const std::string& category, ProgramState& state) {
    // A new tag starts without a representative thumbnail: the INSERT leaves that column out and
    // the answer holds nullopt.
    Tag tag{new_uuid_v4(), name, category, std::nullopt};
    auto db = state.db.lock();
    if (auto done = db->run("INSERT INTO tags (id, name, category) VALUES (?1, ?2, ?3)", tag.id, name, category); !done)
        return std::unexpected(done.error());
    return tag;
}

std::expected<void, std::string> rename_tag(const std::string& tag_id, const std::string& new_name,
                                            ProgramState& state) {
    // The trimmed text is what gets stored; white space alone is refused before the lock is taken.
    const std::string_view name = trim_white_space(new_name);
    if (name.empty()) return std::unexpected("タグ名は空にできません");
    return state.db.lock()->run("UPDATE tags SET name = ?1 WHERE id = ?2", name, tag_id);
}

DbResult<void> delete_tag(const std::string& tag_id, ProgramState& state) {
    // Copied because it is still needed after the lock has been released.
    const std::filesystem::path data_folder = state.data_folder;
    auto db = state.db.lock();
    // A failed lookup only leaves a card file behind; the deletion goes on.
    std::string card;
    // Has to run before the deletion, since the row is the source of the file name.
    auto found = db->query_row(
        "SELECT representative_thumbnail FROM tags WHERE id = ?1",
        [](const Statement& row) { return row.optional_text(0); }, tag_id);
    // Two checks: the lookup succeeded, and the column was not NULL.
    if (found && *found) card = std::move(**found);
    auto deleted = db->in_transaction([&]() -> DbResult<void> {
        if (auto done = db->run("DELETE FROM video_tags WHERE tag_id = ?1", tag_id); !done) return done;
        return db->run("DELETE FROM tags WHERE id = ?1", tag_id);
    });
    // Leaving here keeps the card file, which the surviving tag may still name.
    if (!deleted) return deleted;
    // The file is removed after the lock is given up, so disk work does not hold up other
    // commands.
    db.release();
    remove_card_image(card, data_folder);
    return {};
}

DbResult<std::uint32_t> delete_category(const std::string& category, ProgramState& state) {
    const std::filesystem::path data_folder = state.data_folder;
    auto db = state.db.lock();
    std::vector<std::string> cards;
    {
        // The inner block finishes this statement before the transaction below begins.
        auto query = db->prepare(
            "SELECT representative_thumbnail FROM tags WHERE category = ?1 AND representative_thumbnail IS NOT NULL");
        if (!query) return std::unexpected(query.error());
        if (auto bound = query->bind_all(category); !bound) return std::unexpected(bound.error());
        // Unreadable rows and a failed step only leave card files behind.
        for (auto row = query->step(); row && *row; row = query->step())
            if (auto card = query->text(0)) cards.push_back(std::move(*card));
    }
    std::size_t deleted = 0;
    auto done = db->in_transaction([&]() -> DbResult<void> {
        // The links go first because the subquery finds them through the tags; with the tags
        // already deleted it would match nothing and the links would stay.
        if (auto links =
                db->run("DELETE FROM video_tags WHERE tag_id IN (SELECT id FROM tags WHERE category = ?1)", category);
            !links)
            return links;
        auto removed = db->execute("DELETE FROM tags WHERE category = ?1", category);
        if (!removed) return std::unexpected(removed.error());
        // Carried out through a captured variable, as the callback itself answers no value.
        deleted = *removed;
        return {};
    });
    if (!done) return std::unexpected(done.error());
    db.release();
    for (const auto& card : cards) remove_card_image(card, data_folder);
    return static_cast<std::uint32_t>(deleted);
}

std::expected<std::uint32_t, std::string> rename_category(const std::string& old_category,
                                                          const std::string& new_category, ProgramState& state) {
    const std::string_view category = trim_white_space(new_category);
    if (category.empty()) return std::unexpected("カテゴリ名は空にできません");
    // Compared after trimming, so "Work" to " Work " answers 0 and writes nothing.
    if (old_category == category) return 0u;
    // Renaming to a category already in use merges the two: with 3 tags in the old and 2 in the
    // new, a successful update answers 3 and leaves 5 together.
    auto moved = state.db.lock()->execute("UPDATE tags SET category = ?1 WHERE category = ?2", category, old_category);
    if (!moved) return std::unexpected(moved.error());
    return static_cast<std::uint32_t>(*moved);
}

DbResult<void> add_tag_to_video(const std::string& video_id, const std::string& tag_id, ProgramState& state) {
    return state.db.lock()->run(kLinkTag, video_id, tag_id);
}

DbResult<void> remove_tag_from_video(const std::string& video_id, const std::string& tag_id, ProgramState& state) {
    return state.db.lock()->run("DELETE FROM video_tags WHERE video_id = ?1 AND tag_id = ?2", video_id, tag_id);
}

DbResult<void> bulk_add_tag_to_videos(const std::string& tag_id, const std::vector<std::string>& video_ids,
                                      ProgramState& state) {
    auto db = state.db.lock();
    // One statement bound again per id; the first failure rolls every link back.
    return db->in_transaction([&]() -> DbResult<void> {
        // Declared inside the callback so that it is finished before the transaction ends; an
        // empty list never prepares it.
        ReusedStatement link(*db, kLinkTag);
        for (const auto& video_id : video_ids)
            if (auto done = link.execute(video_id, tag_id); !done) return std::unexpected(done.error());
        return {};
    });
}

}  // namespace rk
