#pragma once
// The one way a new record enters the library for a media file:
// registration, the folder scan and manual registration all insert through
// it (the library import refills the table with its own statement).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database.hpp"

namespace rk {

// The columns a new record is given; the others (rating, last position,
// custom thumbnail mark) start at their defaults.
struct NewVideoRow {
    std::string id;
    std::string title;
    std::int64_t duration = 0;
    std::string thumbnail_url;  // "" for none
    std::string video_url;
    std::string created_at;
    std::string resolution;
    std::int64_t file_size = 0;
    std::string_view media_type;
    std::optional<std::string> artist = std::nullopt;  // audio files' tags
    std::optional<std::string> album = std::nullopt;
    bool needs_external_player = false;
};

// Inserts new records; the statement is prepared on the first one and kept
// for the rest of a batch.
class VideoRowInsert {
public:
    explicit VideoRowInsert(Database& db);
    DbResult<void> insert(const NewVideoRow& row);

private:
    ReusedStatement statement_;
};

// A new record's created_at: the file's birth time, or now where the file
// system keeps none or the file cannot be read.
std::string created_at_of(const std::string& path);

// A new record's file_size: the size of the regular file at `path`; 0 for
// anything else, or when the file system gives nothing.
std::int64_t file_size_of(const std::string& path);

}  // namespace rk
