#include "core/records.hpp"

#include "core/utf8.hpp"

namespace rk {

void write_json(JsonWriter& out, const Tag& tag) {
    out.begin_object()
        .key("id").value(tag.id)
        .key("name").value(tag.name)
        .key("category").value(tag.category)
        .key("representativeThumbnail").value(tag.representative_thumbnail)
        .end_object();
}

void write_json(JsonWriter& out, const Video& video) {
    write_json(out, video, [&](JsonWriter& tags) {
        for (const auto& tag : video.tags) write_json(tags, tag);
    });
}

void write_json(JsonWriter& out, const Video& video, const std::function<void(JsonWriter&)>& write_tags) {
    out.begin_object()
        .key("id").value(video.id)
        .key("title").value(video.title)
        .key("duration").value(video.duration)
        .key("thumbnailUrl").value(video.thumbnail_url)
        .key("videoUrl").value(video.video_url)
        .key("tags").begin_array();
    write_tags(out);
    out.end_array()
        .key("rating").value(video.rating)
        .key("createdAt").value(video.created_at)
        .key("resolution").value(video.resolution)
        .key("fileSize").value(video.file_size)
        .key("mediaType").value(video.media_type)
        .key("artist").value(video.artist)
        .key("album").value(video.album)
        .key("lastPosition").value(video.last_position)
        .key("needsExternalPlayer").value(video.needs_external_player)
        .key("customThumbnail").value(video.custom_thumbnail)
        .end_object();
}

void write_json(JsonWriter& out, const Playlist& playlist) {
    out.begin_object()
        .key("id").value(playlist.id)
        .key("name").value(playlist.name)
        .key("createdAt").value(playlist.created_at)
        .end_object();
}

void write_json(JsonWriter& out, const DuplicateCandidate& candidate) {
    out.begin_object()
        .key("existingId").value(candidate.existing_id)
        .key("existingTitle").value(candidate.existing_title)
        .key("duration").value(candidate.duration)
        .key("fileSize").value(candidate.file_size)
        .end_object();
}

DbResult<std::string_view> display_text(const Statement& row, int column, std::string& replaced) {
    auto bytes = row.text_bytes(column);
    if (!bytes || is_valid_utf8(*bytes)) return bytes;
    replaced = utf8_lossy(*bytes);
    return std::string_view(replaced);
}

namespace {

// Text into `target`, reusing its storage.
DbResult<void> assign_text(const Statement& row, int column, std::string& target) {
    std::string replaced;
    auto view = display_text(row, column, replaced);
    if (!view) return std::unexpected(view.error());
    target.assign(*view);
    return {};
}

// Optional text, leniently: NULL and values of another class are absent.
void assign_optional_text(const Statement& row, int column, std::optional<std::string>& target) {
    std::string replaced;
    if (!row.is_null(column)) {
        if (auto view = display_text(row, column, replaced)) {
            if (target) target->assign(*view);
            else target.emplace(*view);
            return;
        }
    }
    target.reset();
}

// Optional text of a tag: NULL is absent, another class an error.
DbResult<std::optional<std::string>> optional_display_text(const Statement& row, int column) {
    if (row.is_null(column)) return std::optional<std::string>{};
    std::string replaced;
    auto view = display_text(row, column, replaced);
    if (!view) return std::unexpected(view.error());
    return std::optional<std::string>(*view);
}

}  // namespace

DbResult<void> read_video_into(const Statement& row, Video& video) {
    for (auto [column, target] : {std::pair{0, &video.id}, {1, &video.title}}) {
        if (auto done = assign_text(row, column, *target); !done) return done;
    }
    auto duration = row.int64(2);
    if (!duration) return std::unexpected(duration.error());
    video.duration = *duration;
    for (auto [column, target] : {std::pair{3, &video.thumbnail_url}, {4, &video.video_url}, {5, &video.created_at}}) {
        if (auto done = assign_text(row, column, *target); !done) return done;
    }
    video.tags.clear();
    video.rating = Statement::or_default(row.int32(6), 0);
    assign_optional_text(row, 7, video.resolution);
    if (auto size = row.int64(8)) video.file_size = *size;
    else video.file_size.reset();
    if (auto media_type = row.text_view(9)) video.media_type.assign(*media_type);
    else video.media_type.assign("video");
    assign_optional_text(row, 10, video.artist);
    assign_optional_text(row, 11, video.album);
    video.last_position = Statement::or_default(row.real(12), 0.0);
    video.needs_external_player = Statement::or_default(row.boolean(13), false);
    video.custom_thumbnail = Statement::or_default(row.boolean(14), false);
    return {};
}

DbResult<Video> read_video(const Statement& row) {
    Video video;
    if (auto done = read_video_into(row, video); !done) return std::unexpected(done.error());
    return video;
}

DbResult<Tag> read_tag(const Statement& row, int first_column) {
    Tag tag;
    for (auto [column, target] : {std::pair{first_column, &tag.id}, {first_column + 1, &tag.name},
                                  {first_column + 2, &tag.category}}) {
        if (auto done = assign_text(row, column, *target); !done) return std::unexpected(done.error());
    }
    auto thumbnail = optional_display_text(row, first_column + 3);
    if (!thumbnail) return std::unexpected(thumbnail.error());
    tag.representative_thumbnail = std::move(*thumbnail);
    return tag;
}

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
