/*
 * Describes each record as a compile-time table of fields, where a field joins a member pointer
 * with its key and key class. Code that prints, reads or stores records walks a table with
 * for_each_field, or goes from a key to a number with field_index and from the number to the
 * member with with_field. The position in the table is thus the field's number everywhere, and
 * moving an entry changes the array form and the order in which missing keys are reported.
 */
#pragma once
// The keys of every manifest record, in their one order (printing order,
// array-form order, the order in which missing keys are looked for), with
// their key classes; the printer and both readers walk these tables.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "exchange/manifest.hpp"

namespace rk::manifest {

// The class decides what may be absent. In the object form both optional and defaulted keys may be
// missing; in the array form the streaming reader lets only defaulted ones go, so an optional
// value still needs its place, as null.
enum class KeyClass {
    required,   // must be present
    optional,   // null or absent reads as none
    defaulted,  // absent reads as the default; null is refused
};

// Only std::vector counts as a list. The streaming reader uses this to choose at compile time
// between opening a list and reading a scalar.
template <class T>
struct is_list : std::false_type {};
template <class T>
struct is_list<std::vector<T>> : std::true_type {};

// Splits a pointer to member into the record it belongs to and the type of the member.
template <class T>
struct member_traits;
template <class R, class T>
struct member_traits<T R::*> {
    using record = R;
    using type = T;
};

// The member pointer is part of the type, so each entry of a table has a type of its own. That is
// why tables are tuples and visitors are generic lambdas that can branch on the field's type with
// if constexpr.
template <auto Member>
struct Field {
    using record = typename member_traits<decltype(Member)>::record;
    using type = typename member_traits<decltype(Member)>::type;
    static constexpr auto member = Member;
    std::string_view key;
    KeyClass key_class;
};

template <auto Member>
constexpr Field<Member> field(std::string_view key) {
    using T = typename member_traits<decltype(Member)>::type;
    // The class follows from the member's type, and just these two optional types count. A member
    // of another optional type would become required unless this list is extended.
    constexpr bool may_be_none =
        std::is_same_v<T, std::optional<std::string>> || std::is_same_v<T, std::optional<std::int64_t>>;
    return {key, may_be_none ? KeyClass::optional : KeyClass::required};
}

// Defaulting cannot be seen from the type, so it has to be asked for in the table.
template <auto Member>
constexpr Field<Member> defaulted_field(std::string_view key) {
    return {key, KeyClass::defaulted};
}

// Record<R>::name ("TagRow") and Record<R>::fields (a tuple of Field).
template <class R>
struct Record;

// The two defaulted fields stand last on purpose of the array form, where only trailing values can
// be left out: an array of 12 or 13 values is still whole. A required or optional field added
// after them would make such shorter arrays fail.
template <>
struct Record<VideoRow> {
    static constexpr std::string_view name = "VideoRow";
    static constexpr auto fields = std::make_tuple(
        field<&VideoRow::id>("id"), field<&VideoRow::title>("title"), field<&VideoRow::duration>("duration"),
        field<&VideoRow::thumbnail_url>("thumbnail_url"), field<&VideoRow::video_url>("video_url"),
        field<&VideoRow::created_at>("created_at"), field<&VideoRow::rating>("rating"),
        field<&VideoRow::resolution>("resolution"), field<&VideoRow::file_size>("file_size"),
        field<&VideoRow::media_type>("media_type"), field<&VideoRow::artist>("artist"),
        field<&VideoRow::album>("album"), defaulted_field<&VideoRow::needs_external_player>("needs_external_player"),
        defaulted_field<&VideoRow::custom_thumbnail>("custom_thumbnail"));
};

template <>
struct Record<TagRow> {
    static constexpr std::string_view name = "TagRow";
    static constexpr auto fields =
        std::make_tuple(field<&TagRow::id>("id"), field<&TagRow::name>("name"), field<&TagRow::category>("category"),
                        field<&TagRow::representative_thumbnail>("representative_thumbnail"));
};

template <>
struct Record<VideoTagPair> {
    static constexpr std::string_view name = "VideoTagPair";
    static constexpr auto fields =
        std::make_tuple(field<&VideoTagPair::video_id>("video_id"), field<&VideoTagPair::tag_id>("tag_id"));
};

template <>
struct Record<PlaylistRow> {
    static constexpr std::string_view name = "PlaylistRow";
    static constexpr auto fields = std::make_tuple(field<&PlaylistRow::id>("id"), field<&PlaylistRow::name>("name"),
                                                   field<&PlaylistRow::created_at>("created_at"));
};

template <>
struct Record<PlaylistVideoRow> {
    static constexpr std::string_view name = "PlaylistVideoRow";
    static constexpr auto fields =
        std::make_tuple(field<&PlaylistVideoRow::playlist_id>("playlist_id"),
                        field<&PlaylistVideoRow::video_id>("video_id"), field<&PlaylistVideoRow::position>("position"));
};

template <>
struct Record<FolderThumbRow> {
    static constexpr std::string_view name = "FolderThumbRow";
    static constexpr auto fields = std::make_tuple(field<&FolderThumbRow::folder_path>("folder_path"),
                                                   field<&FolderThumbRow::thumbnail_path>("thumbnail_path"));
};

template <>
struct Record<BookmarkRow> {
    static constexpr std::string_view name = "BookmarkRow";
    static constexpr auto fields =
        std::make_tuple(field<&BookmarkRow::video_id>("video_id"), field<&BookmarkRow::bookmark_id>("bookmark_id"),
                        field<&BookmarkRow::time>("time"), field<&BookmarkRow::thumbnail>("thumbnail"));
};

// Serves the import's command argument; it is not a row type that ManifestRows takes.
template <>
struct Record<PathMapping> {
    static constexpr std::string_view name = "PathMapping";
    static constexpr auto fields = std::make_tuple(field<&PathMapping::from>("from"), field<&PathMapping::to>("to"));
};

// The vector members are entries like the others, but the streaming reader sends their rows to the
// consumer. A document without bookmarks is accepted, while the other six lists must be present,
// even if empty.
template <>
struct Record<LibraryExport> {
    static constexpr std::string_view name = "LibraryExport";
    static constexpr auto fields = std::make_tuple(
        field<&LibraryExport::version>("version"), field<&LibraryExport::exported_at>("exported_at"),
        field<&LibraryExport::source_app_data_dir>("source_app_data_dir"), field<&LibraryExport::videos>("videos"),
        field<&LibraryExport::tags>("tags"), field<&LibraryExport::video_tags>("video_tags"),
        field<&LibraryExport::playlists>("playlists"), field<&LibraryExport::playlist_videos>("playlist_videos"),
        field<&LibraryExport::folder_thumbnails>("folder_thumbnails"),
        defaulted_field<&LibraryExport::bookmarks>("bookmarks"));
};

template <class R>
inline constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>;

// Calls `visit(field)` for every field of R, in order.
template <class R, class Visit>
void for_each_field(Visit&& visit) {
    // The comma fold visits from left to right, so a visitor may count along to know the field's
    // number, as field_index does.
    std::apply([&](const auto&... fields) { (visit(fields), ...); }, Record<R>::fields);
}

// Calls `visit(field)` for the field numbered `index` and gives its result.
template <class R, class Visit>
auto with_field(std::size_t index, Visit&& visit) {
    using Result = decltype(visit(std::get<0>(Record<R>::fields)));
    // Turns a run-time number into a compile-time one by trying each position; the fold over ||
    // stops at the match. The result type is taken from field 0, so visitors must return the same
    // type for every field. A number past the end calls nothing and gives a default-constructed
    // result.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        Result result{};
        ((I == index ? (result = visit(std::get<I>(Record<R>::fields)), true) : false) || ...);
        return result;
    }
    (std::make_index_sequence<field_count<R>>{});
}

// The number of R's field named `key` (compared byte for byte), or -1.
template <class R>
int field_index(std::string_view key) {
    // Walks the whole table for each lookup.
    int found = -1, index = 0;
    for_each_field<R>([&](const auto& f) {
        if (found < 0 && f.key == key) found = index;
        ++index;
    });
    return found;
}

// "struct TagRow" and "struct TagRow with 4 elements".
template <class R>
std::string struct_text() {
    return "struct " + std::string(Record<R>::name);
}
// The count includes defaulted fields, so VideoRow is worded as "struct VideoRow with 14 elements"
// although 12 can be enough.
template <class R>
std::string struct_length_text() {
    return struct_text<R>() + " with " + std::to_string(field_count<R>) + " elements";
}

}  // namespace rk::manifest
