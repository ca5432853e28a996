#pragma once
// Finding media files on disk: the media-file test, one folder's listing
// and the recursive walk shared by the folder scan, dropped paths and the
// unregistered-file commands.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/log_sink.hpp"

namespace rk {

// `folder` as given joined with `name`: one "/" between them, none added
// when `folder` already ends with one.
std::string join_path(std::string_view folder, std::string_view name);

// The media-file test: a regular file (links followed) whose extension has
// a media kind; answers the kind.
std::optional<std::string_view> media_file_kind(const std::string& path);

// What a walk or listing finds: media files, and entries whose names are not
// UTF-8. Such a path has no text that names it, so it can be neither stored
// nor shown; `on_unreadable` gets its text with U+FFFD for the bad bytes
// (a media file, or a folder that is then not entered).
struct MediaVisitor {
    std::function<void(const std::string& path, std::string_view kind)> on_media;
    std::function<void(const std::string& shown_path)> on_unreadable;
};

// Walks `start` depth first: `start` itself, then each folder's entries in
// the order the file system lists them, a sub-folder followed at once by
// everything below it. Links below `start` are never entered (a link to a
// media file counts under its own path); `start` is followed when it is a
// link to a folder. Entries that cannot be read are skipped. Folders are
// read whole before their sub-folders, so one handle is open at a time.
void walk_media_files(const std::string& start, const MediaVisitor& visitor);

// The media files directly in `folder` (nothing from sub-folders). The error
// is the errno of opening the listing.
std::expected<void, int> list_media_files(const std::string& folder, const MediaVisitor& visitor);

// The visitor of walks that can only skip an unreadable name: one line on
// `log`'s standard error for each.
std::function<void(const std::string&)> log_unreadable_name(LogSink& log);

}  // namespace rk
