#pragma once
// The manifest's rows kept compactly between the import's reading of the
// archive and its database part: values only, no keys or layout, in about
// half the manifest's size.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "exchange/manifest_reader.hpp"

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

    // Hands every row to `rows` again, in the order taken; stops at the
    // first refusal.
    std::optional<std::string> replay(ManifestRows& rows) const;

private:
    template <class Row>
    std::optional<std::string> record(const Row& row);

    // Blocks of about a megabyte: the tape grows without copying itself.
    std::vector<std::string> blocks_;
    std::string scratch_;
};

}  // namespace rk
