#pragma once
// The video record's fields, in the order of its JSON object: each field's
// column in `videos`, its JSON key, how its column is read and how the page's
// compact columns carry it. The statements that select records, the row
// readers, the JSON writer and the compact listing all walk this table; the
// page reads the same layout from the copy `video_fields_listing()` prints
// (ui/src/lib/video-fields.json).
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/records.hpp"

namespace rk {

// How the compact columns carry a field: in one column, unless said.
enum class Carry {
    plain,      // each value as the record's JSON writes it
    number,     // the same, or the column's runs of equal values when shorter
    shared,     // a position in the shared texts, -1 for none; runs when shorter
    flag,       // 0 or 1; runs when shorter
    path,       // two: the folder (up to the last "/") shared, runs when shorter; then the rest
    thumbnail,  // a path whose rest, when it begins with the record's own id,
                // is the position of the shared text after the id
    tags,       // two: how many tags each record carries, runs when shorter;
                // then their positions in the tag table
};

template <auto Member>
struct VideoField {
    static constexpr auto member = Member;
    std::string_view column;  // empty for the tags, which come from their own table
    std::string_view key;
    Reading reading;
    Carry carry;
};

inline constexpr auto video_fields = std::make_tuple(
    VideoField<&Video::id>{"id", "id", Reading::strict, Carry::plain},
    VideoField<&Video::title>{"title", "title", Reading::strict, Carry::plain},
    VideoField<&Video::duration>{"duration", "duration", Reading::strict, Carry::number},
    VideoField<&Video::thumbnail_url>{"thumbnail_url", "thumbnailUrl", Reading::strict, Carry::thumbnail},
    VideoField<&Video::video_url>{"video_url", "videoUrl", Reading::strict, Carry::path},
    VideoField<&Video::tags>{{}, "tags", Reading::strict, Carry::tags},
    VideoField<&Video::rating>{"rating", "rating", Reading::lenient, Carry::number},
    VideoField<&Video::created_at>{"created_at", "createdAt", Reading::strict, Carry::plain},
    VideoField<&Video::resolution>{"resolution", "resolution", Reading::lenient, Carry::shared},
    VideoField<&Video::file_size>{"file_size", "fileSize", Reading::lenient, Carry::number},
    VideoField<&Video::media_type>{"media_type", "mediaType", Reading::keyword, Carry::shared},
    VideoField<&Video::artist>{"artist", "artist", Reading::lenient, Carry::shared},
    VideoField<&Video::album>{"album", "album", Reading::lenient, Carry::shared},
    VideoField<&Video::last_position>{"last_position", "lastPosition", Reading::lenient, Carry::number},
    VideoField<&Video::needs_external_player>{"needs_external_player", "needsExternalPlayer", Reading::lenient,
                                              Carry::flag},
    VideoField<&Video::custom_thumbnail>{"custom_thumbnail", "customThumbnail", Reading::lenient, Carry::flag});

inline constexpr std::size_t video_field_count = std::tuple_size_v<std::remove_cvref_t<decltype(video_fields)>>;

template <std::size_t I>
inline constexpr const auto& video_field = std::get<I>(video_fields);

template <std::size_t I>
using video_field_type = std::remove_cvref_t<decltype(std::declval<Video&>().*video_field<I>.member)>;

// Calls `visit(at)` for every field in order, `at` a std::integral_constant
// so that video_field<at> is a constant.
template <class Visit>
constexpr void for_each_video_field(Visit&& visit) {
    [&]<std::size_t... I>(std::index_sequence<I...>) { (visit(std::integral_constant<std::size_t, I>{}), ...); }
    (std::make_index_sequence<video_field_count>{});
}

namespace video_field_facts {

struct Facts {
    std::string_view column;
    std::string_view key;
    Reading reading;
    Carry carry;
};

inline constexpr auto all = std::apply(
    [](const auto&... field) {
        return std::array{Facts{field.column, field.key, field.reading, field.carry}...};
    },
    video_fields);

}  // namespace video_field_facts

// The field whose column is `column`, or video_field_count.
constexpr std::size_t video_field_of_column(std::string_view column) {
    std::size_t at = 0;
    while (at < video_field_count && (column.empty() || video_field_facts::all[at].column != column)) ++at;
    return at;
}

// A field's place in the statements that select records (-1 for the tags):
// the strict columns first, then the others, each in table order. A failing
// read names its column's place, so the order shows in the answers.
constexpr int statement_column(std::size_t field) {
    const auto& facts = video_field_facts::all;
    if (facts[field].column.empty()) return -1;
    const auto strict = [&](std::size_t at) { return facts[at].reading == Reading::strict; };
    int place = 0;
    for (std::size_t at = 0; at < facts.size(); ++at) {
        if (facts[at].column.empty()) continue;
        if (strict(at) == strict(field) ? at < field : strict(at)) ++place;
    }
    return place;
}

// Every column the record reads, in statement order: "id, title, …".
const std::string& video_column_list();

constexpr std::size_t compact_width(Carry carry) {
    return carry == Carry::path || carry == Carry::thumbnail || carry == Carry::tags ? 2 : 1;
}

// The compact listing's first elements, before the fields' columns.
inline constexpr std::array<std::string_view, 3> compact_header{"count", "texts", "tags"};

// Where a field's first compact column is among the fields' columns (after
// the header); compact_column(video_field_count) is how many there are.
constexpr std::size_t compact_column(std::size_t field) {
    std::size_t at = 0;
    for (std::size_t before = 0; before < field; ++before) at += compact_width(video_field_facts::all[before].carry);
    return at;
}

// The record every lenient read falls back to, field by field.
const Video& empty_video();

// The layout the page decodes the compact columns by, with the empty record:
// ui/src/lib/video-fields.json.
std::string video_fields_listing();

}  // namespace rk
