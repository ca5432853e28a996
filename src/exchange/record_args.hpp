#pragma once
// The two command arguments made of manifest records: `bookmarks` of the
// export and `pathMappings` of the import. They follow the manifest's
// reading rules on the value the command layer has parsed: members in key
// order, no line and column.
#include <expected>
#include <string>
#include <vector>

#include "core/json_refusals.hpp"
#include "exchange/manifest.hpp"

namespace rk {

std::expected<std::vector<BookmarkRow>, std::string> read_bookmark_rows(const Json& value);
std::expected<std::vector<PathMapping>, std::string> read_path_mappings(const Json& value);

}  // namespace rk
