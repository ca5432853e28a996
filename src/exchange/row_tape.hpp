#pragma once
// The manifest's rows kept compactly between the import's reading of the
// archive and its database part: values only, no keys or layout, in about
// half the manifest's size.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "exchange/manifest_reader.hpp"
#include "platform/platform.hpp"

namespace rk {

class RowTape final : public ManifestRows {
public:
    std::optional<std::string> take(VideoRow& row) override;
    std::optional<std::string> take(TagRow& row) override;
    std::optional<std::string> take(VideoTagPair& row) override;
    std::optional<std::string> take(PlaylistRow& row) override;
    std::optional<std::string> take(PlaylistVideoRow& row) override;
    std::optional<std::string> take(FolderThumbRow& row) override;
    std::optional<std::string> take(BookmarkRow& row) override;

    // Hands every row to `rows` again, table by table in the order of
    // ManifestRows (videos first, bookmarks last), each table's rows in the
    // order taken; stops at the first refusal.
    std::optional<std::string> replay(ManifestRows& rows) const;

private:
    // Blocks of whole large-buffer units: the tape grows without copying
    // itself, and its memory comes mapped in huge pages.
    struct Block {
        platform::LargeBuffer bytes;
        std::size_t used = 0;
        std::size_t capacity = 0;
    };
    // One table's rows: values only, no keys or layout.
    using Track = std::vector<Block>;

    template <class Row>
    std::optional<std::string> record(const Row& row);
    template <class Row>
    std::optional<std::string> replay_track(ManifestRows& rows) const;

    std::array<Track, 7> tracks_;
    std::string scratch_;
};

}  // namespace rk
