/*
 * Words the refusal of a JSON value: wrong_kind puts describe_json_value's name for what was found
 * beside what was expected.
 */
#include "core/json_refusals.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "core/json_writer.hpp"
#include "core/quoted_text.hpp"

namespace rk {

std::string describe_json_value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return fmt::format("boolean `{}`", value.get<bool>());
        case Json::value_t::number_integer:
            return fmt::format("integer `{}`", value.get<std::int64_t>());
        // The parser keeps non-negative integers as unsigned and negative ones as signed; both are
        // called integer, and reading each in its own type keeps values above the int64 range
        // exact.
        case Json::value_t::number_unsigned:
            return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case Json::value_t::number_float:
            return fmt::format("floating point `{}`", format_json_double(value.get<double>()));
        case Json::value_t::string:
            return "string " + quoted_for_message(value.get_ref<const std::string&>());
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        // Binary values, and discarded ones, end here.
        default:
            return "bytes";
    }
}

std::string wrong_kind(const Json& found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", describe_json_value(found), expected);
}

}  // namespace rk
