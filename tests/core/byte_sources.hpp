#pragma once
// Byte sources for the tests of the manifest's readers, and whole
// documents read through the row reader.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/manifest_reader.hpp"

namespace rk::test {

// Hands the text over in pieces of a few bytes, as a slow archive entry
// might, then ends, or fails with `failure`.
class TrickleSource final : public ByteSource {
public:
    explicit TrickleSource(std::string text, std::optional<std::string> failure = std::nullopt)
        : text_(std::move(text)), failure_(std::move(failure)) {}
    std::expected<std::size_t, std::string> read(char* buffer, std::size_t size) override {
        if (at_ == text_.size() && failure_) return std::unexpected(*failure_);
        const std::size_t n = std::min({size, text_.size() - at_, std::size_t{7}});
        std::copy_n(text_.data() + at_, n, buffer);
        at_ += n;
        return n;
    }

private:
    std::string text_;
    std::optional<std::string> failure_;
    std::size_t at_ = 0;
};

// Hands the text over in one piece.
class TextSource final : public ByteSource {
public:
    explicit TextSource(std::string_view text) : rest_(text) {}
    std::expected<std::size_t, std::string> read(char* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, rest_.size());
        std::copy_n(rest_.data(), n, buffer);
        rest_.remove_prefix(n);
        return n;
    }

private:
    std::string_view rest_;
};

// Gathers the rows into the document's own lists.
class CollectedRows final : public ManifestRows {
public:
    explicit CollectedRows(LibraryExport& document) : document_(document) {}
    std::optional<std::string> take(VideoRow& row) override { return add(document_.videos, row); }
    std::optional<std::string> take(TagRow& row) override { return add(document_.tags, row); }
    std::optional<std::string> take(VideoTagPair& row) override { return add(document_.video_tags, row); }
    std::optional<std::string> take(PlaylistRow& row) override { return add(document_.playlists, row); }
    std::optional<std::string> take(PlaylistVideoRow& row) override { return add(document_.playlist_videos, row); }
    std::optional<std::string> take(FolderThumbRow& row) override { return add(document_.folder_thumbnails, row); }
    std::optional<std::string> take(BookmarkRow& row) override { return add(document_.bookmarks, row); }

private:
    template <class Row>
    static std::optional<std::string> add(std::vector<Row>& rows, Row& row) {
        rows.push_back(std::move(row));
        return std::nullopt;
    }
    LibraryExport& document_;
};

// The whole document, its rows in its lists.
inline std::expected<LibraryExport, ManifestFailure> read_whole_manifest(ByteSource& source, std::uint64_t size_limit) {
    LibraryExport rows;
    CollectedRows collected(rows);
    auto read = read_manifest(source, size_limit, collected);
    if (!read) return std::unexpected(std::move(read.error()));
    read->videos = std::move(rows.videos);
    read->tags = std::move(rows.tags);
    read->video_tags = std::move(rows.video_tags);
    read->playlists = std::move(rows.playlists);
    read->playlist_videos = std::move(rows.playlist_videos);
    read->folder_thumbnails = std::move(rows.folder_thumbnails);
    read->bookmarks = std::move(rows.bookmarks);
    return read;
}

// A manifest held in memory; the message ends with " at line L column C".
inline std::expected<LibraryExport, std::string> read_manifest_text(std::string_view text) {
    TextSource source(text);
    auto document = read_whole_manifest(source, UINT64_MAX);
    if (!document) return std::unexpected(std::move(document.error().message));
    return std::move(*document);
}

}  // namespace rk::test
