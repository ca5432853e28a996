/*
 * Turns records into JSON and database rows into records. Both directions of a video walk one
 * field table through for_each_video_field, so the JSON key, the member and the reading rule come
 * from the same entry; the other records are spelled out by hand. The row readers check each
 * result and hand back the first error they meet.
 */
#include "core/records.hpp"

#include "core/utf8.hpp"
#include "core/video_fields.hpp"

namespace rk {

void write_json(JsonWriter& out, const Tag& tag) {
    out.begin_object()
        .key("id")
        .value(tag.id)
        .key("name")
        .value(tag.name)
        .key("category")
        .value(tag.category)
        .key("representativeThumbnail")
        .value(tag.representative_thumbnail)
        .end_object();
}

void write_json(JsonWriter& out, const Video& video) {
    // Writes only the elements; the overload called here opens and closes the array around them.
    write_json(out, video, [&](JsonWriter& tags) {
        for (const auto& tag : video.tags) write_json(tags, tag);
    });
}

void write_json(JsonWriter& out, const Video& video, const std::function<void(JsonWriter&)>& write_tags) {
    out.begin_object();
    // The order of the walk is the order of the JSON keys. `at` is usable at compile time, which
    // lets `if constexpr` pick the branch for each field.
    for_each_video_field([&](auto at) {
        constexpr auto& field = video_field<at>;
        out.key(field.key);
        if constexpr (field.carry == Carry::tags) {
            out.begin_array();
            write_tags(out);
            out.end_array();
        } else {
            out.value(video.*field.member);
        }
    });
    out.end_object();
}

void write_json(JsonWriter& out, const Playlist& playlist) {
    out.begin_object()
        .key("id")
        .value(playlist.id)
        .key("name")
        .value(playlist.name)
        .key("createdAt")
        .value(playlist.created_at)
        .end_object();
}

void write_json(JsonWriter& out, const DuplicateCandidate& candidate) {
    out.begin_object()
        .key("existingId")
        .value(candidate.existing_id)
        .key("existingTitle")
        .value(candidate.existing_title)
        .key("duration")
        .value(candidate.duration)
        .key("fileSize")
        .value(candidate.file_size)
        .end_object();
}

// Well-formed text is passed on as the view text_bytes gave, without a copy. Only ill-formed text
// is rebuilt in `replaced`, which must then live as long as the view is used.
DbResult<std::string_view> display_text(const Statement& row, int column, std::string& replaced) {
    auto bytes = row.text_bytes(column);
    // A failed read leaves here too, with its error unchanged.
    if (!bytes || is_valid_utf8(*bytes)) return bytes;
    replaced = utf8_lossy(*bytes);
    return std::string_view(replaced);
}

namespace {

template <class T>
DbResult<void> assign_read(DbResult<T> read, T& target) {
    // Returning before the assignment is what leaves the target as it was after a failed read; the
    // number and boolean overloads below rely on it.
    if (!read) return std::unexpected(std::move(read.error()));
    target = *read;
    return {};
}

}  // namespace

DbResult<void> read_value(const Statement& row, int column, TextForm form, std::string& target) {
    // Declared ahead of the read because the view may point into it until assign has copied the
    // text.
    std::string replaced;
    auto text = form == TextForm::shown ? display_text(row, column, replaced) : row.text_view(column);
    if (!text) return std::unexpected(std::move(text.error()));
    target.assign(*text);
    return {};
}

DbResult<void> read_value(const Statement& row, int column, TextForm, std::int64_t& target) {
    return assign_read(row.int64(column), target);
}

DbResult<void> read_value(const Statement& row, int column, TextForm, std::int32_t& target) {
    return assign_read(row.int32(column), target);
}

DbResult<void> read_value(const Statement& row, int column, TextForm, double& target) {
    return assign_read(row.real(column), target);
}

DbResult<void> read_value(const Statement& row, int column, TextForm, bool& target) {
    return assign_read(row.boolean(column), target);
}

DbResult<void> read_video_into(const Statement& row, Video& video) {
    DbResult<void> done;
    for_each_video_field([&](auto at) {
        constexpr auto& field = video_field<at>;
        // A return here ends one field only, so after the first failure each later field is
        // skipped and keeps its earlier value. A record whose read failed can therefore mix two
        // rows.
        if (!done) return;
        if constexpr (field.carry == Carry::tags) {
            // A reused record may still hold tags filled in for the row before.
            video.tags.clear();
        } else {
            constexpr int column = statement_column(at);
            // A lenient or keyword field that cannot be read takes its value from empty_video(),
            // not from the row that was read into this record before.
            done = read_column(row, column, field.reading, TextForm::shown, video.*field.member,
                               empty_video().*field.member);
        }
    });
    return done;
}

DbResult<Video> read_video(const Statement& row) {
    Video video;
    if (auto done = read_video_into(row, video); !done) return std::unexpected(done.error());
    return video;
}

DbResult<Tag> read_tag(const Statement& row, int first_column) {
    Tag tag;
    // Pointers to the members let one loop fill the three text columns: with first_column 4 it
    // reads 4, 5 and 6, and the thumbnail below is column 7.
    for (auto [column, target] :
         {std::pair{first_column, &tag.id}, {first_column + 1, &tag.name}, {first_column + 2, &tag.category}}) {
        if (auto done = read_value(row, column, TextForm::shown, *target); !done) return std::unexpected(done.error());
    }
    // NULL reads as no thumbnail, while the strict reading makes a value of another storage class
    // fail the whole tag.
    if (auto done = read_column(row, first_column + 3, Reading::strict, TextForm::shown, tag.representative_thumbnail,
                                std::optional<std::string>{});
        !done)
        return std::unexpected(done.error());
    return tag;
}

// Columns are read by fixed position and checked in turn, so the error is that of the first one
// that fails. The strings are moved into the record only when all three reads are good.
DbResult<Playlist> read_playlist(const Statement& row) {
    auto id = row.text(0);
    if (!id) return std::unexpected(id.error());
    auto name = row.text(1);
    if (!name) return std::unexpected(name.error());
    auto created = row.text(2);
    if (!created) return std::unexpected(created.error());
    return Playlist{std::move(*id), std::move(*name), std::move(*created)};
}

DbResult<DuplicateCandidate> read_duplicate_candidate(const Statement& row) {
    auto id = row.text(0);
    if (!id) return std::unexpected(id.error());
    auto title = row.text(1);
    if (!title) return std::unexpected(title.error());
    auto duration = row.int64(2);
    if (!duration) return std::unexpected(duration.error());
    auto size = row.int64(3);
    if (!size) return std::unexpected(size.error());
    return DuplicateCandidate{std::move(*id), std::move(*title), *duration, *size};
}

}  // namespace rk
