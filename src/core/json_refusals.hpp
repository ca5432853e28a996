#pragma once
// How a parsed JSON value is named when it is refused: the command arguments
// and the manifest's record arguments refuse in the same words.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace rk {

using Json = nlohmann::json;

// "invalid type: {found}, expected {expected}"
std::string wrong_kind(const Json& found, std::string_view expected);
// How a value is named in refusals: "null", "integer `5`", "string \"a\""...
std::string describe_json_value(const Json& value);

}  // namespace rk
