/*
 * Builds vectors of records from an already parsed JSON value, using the same field tables and
 * value readers as the streamed manifest. The outer value must be an array; each element may be an
 * object or an array of values in table order. Each JSON scalar is first turned into a Scalar,
 * which FieldValue then converts to the field's type. The first refusal ends the reading and no
 * partial result is returned.
 */
#include "exchange/record_args.hpp"

#include <fmt/format.h>

#include "exchange/field_values.hpp"
#include "exchange/record_fields.hpp"

namespace rk {

namespace {

using namespace manifest;

// The parsed value as the field readers take it; a string is copied into
// `text`.
Scalar scalar_of(const Json& value, std::string& text) {
    // Objects and arrays must be turned away before this call, since the default branch would pass
    // them on as null.
    switch (value.type()) {
        case Json::value_t::boolean:
            return {.kind = Scalar::Kind::boolean, .boolean = value.get<bool>()};
        case Json::value_t::number_integer: {
            const auto number = value.get<std::int64_t>();
            // A signed number that is not negative is passed on as unsigned, so the kind depends
            // on the value and not on how the parser stored it: 5 becomes unsigned 5, while -5
            // stays a signed integer.
            if (number >= 0)
                return {.kind = Scalar::Kind::unsigned_integer, .unsigned_integer = static_cast<std::uint64_t>(number)};
            return {.kind = Scalar::Kind::integer, .integer = number};
        }
        case Json::value_t::number_unsigned:
            return {.kind = Scalar::Kind::unsigned_integer, .unsigned_integer = value.get<std::uint64_t>()};
        case Json::value_t::number_float:
            return {.kind = Scalar::Kind::floating, .floating = value.get<double>()};
        case Json::value_t::string:
            text = value.get<std::string>();
            // The Scalar only points at the caller's string, which therefore has to live as long
            // as the Scalar is used.
            return {.kind = Scalar::Kind::string, .text = &text};
        default:
            return {.kind = Scalar::Kind::null};
    }
}

// Reads `value` into field `index` of `record`.
template <class R>
std::optional<std::string> read_field(R& record, std::size_t index, const Json& value) {
    return with_field<R>(index, [&](const auto& f) -> std::optional<std::string> {
        using T = typename std::remove_cvref_t<decltype(f)>::type;
        if (value.is_structured()) return wrong_container(value.is_array(), FieldValue<T>::expected);
        std::string text;
        Scalar scalar = scalar_of(value, text);
        auto taken = FieldValue<T>::take(scalar);
        if (!taken) return std::move(taken.error());
        record.*(f.member) = std::move(*taken);
        return std::nullopt;
    });
}

template <class R>
std::expected<R, std::string> read_record(const Json& value) {
    R record{};
    if (value.is_object()) {
        // The command layer holds the members sorted by key, byte for byte.
        std::uint32_t seen = 0;
        for (const auto& [key, member] : value.items()) {
            const int index = field_index<R>(key);
            // Unknown keys are skipped whatever their value is.
            if (index < 0) continue;
            if (auto refusal = read_field(record, static_cast<std::size_t>(index), member))
                return std::unexpected(std::move(*refusal));
            seen |= std::uint32_t{1} << index;
        }
        std::optional<std::string> missing;
        std::size_t index = 0;
        for_each_field<R>([&](const auto& f) {
            // This runs after all members were read, so a value of the wrong kind is reported
            // before a missing key. Only the first missing required field, in table order, is
            // named; an absent optional field keeps its initial value.
            if (!missing && f.key_class == KeyClass::required && !((seen >> index) & 1))
                missing = fmt::format("missing field `{}`", f.key);
            ++index;
        });
        if (missing) return std::unexpected(std::move(*missing));
        return record;
    }
    if (value.is_array()) {
        const std::size_t count = value.size();
        // The values that have a field are read before the length is judged. A PathMapping given
        // as three strings has two of them read and is then refused with "invalid length 3,
        // expected fewer elements in array"; a wrong kind in the first two would be reported
        // instead.
        for (std::size_t i = 0; i < std::min(count, field_count<R>); ++i)
            if (auto refusal = read_field(record, i, value[i])) return std::unexpected(std::move(*refusal));
        // No value may be left out here, not even an optional one, which has to be written as
        // null. Neither record read here has defaulted fields that would allow a shorter array.
        if (count < field_count<R>)
            return std::unexpected(fmt::format("invalid length {}, expected {}", count, struct_length_text<R>()));
        if (count > field_count<R>)
            return std::unexpected(fmt::format("invalid length {}, expected fewer elements in array", count));
        return record;
    }
    return std::unexpected(wrong_kind(value, struct_text<R>()));
}

template <class R>
std::expected<std::vector<R>, std::string> read_records(const Json& value) {
    if (!value.is_array()) return std::unexpected(wrong_kind(value, "a sequence"));
    std::vector<R> records;
    records.reserve(value.size());
    for (const auto& element : value) {
        auto record = read_record<R>(element);
        if (!record) return std::unexpected(std::move(record.error()));
        records.push_back(std::move(*record));
    }
    return records;
}

}  // namespace

std::expected<std::vector<BookmarkRow>, std::string> read_bookmark_rows(const Json& value) {
    return read_records<BookmarkRow>(value);
}

std::expected<std::vector<PathMapping>, std::string> read_path_mappings(const Json& value) {
    return read_records<PathMapping>(value);
}

}  // namespace rk
