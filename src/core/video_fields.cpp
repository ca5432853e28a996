/*
 * Derives the SQL column list and the printed layout from the compile-time field table, so a
 * change to the table reaches both. The column list and the empty record are built on first use
 * and then handed out by reference to the same object.
 */
#include "core/video_fields.hpp"

namespace rk {

namespace {

// These words become part of the printed layout, so changing one changes what the page has to
// understand.
std::string_view carry_name(Carry carry) {
    switch (carry) {
        case Carry::plain:
            return "plain";
        case Carry::number:
            return "number";
        case Carry::shared:
            return "shared";
        case Carry::flag:
            return "flag";
        case Carry::path:
            return "path";
        case Carry::thumbnail:
            return "thumbnail";
        case Carry::tags:
            return "tags";
    }
    return {};
}

}  // namespace

const std::string& video_column_list() {
    static const std::string list = [] {
        std::array<std::string_view, video_field_count> in_order{};
        std::size_t columns = 0;
        for (std::size_t field = 0; field < video_field_count; ++field) {
            // Table order is not statement order: rating stands before created_at in the table,
            // but strict columns go first, so created_at gets place 5 and rating 6. The tags have
            // place -1 and are left out.
            if (const int place = statement_column(field); place >= 0) {
                in_order[static_cast<std::size_t>(place)] = video_field_facts::all[field].column;
                ++columns;
            }
        }
        std::string text;
        for (std::size_t at = 0; at < columns; ++at) {
            if (at > 0) text += ", ";
            text += in_order[at];
        }
        return text;
    }();
    return list;
}

const Video& empty_video() {
    static const Video empty;
    return empty;
}

std::string video_fields_listing() {
    JsonWriter record;
    write_json(record, empty_video());
    JsonWriter header;
    header.begin_array();
    for (const std::string_view name : compact_header) header.value(name);
    header.end_array();
    std::string listing =
        "{\n  \"record\": " + record.str() + ",\n  \"header\": " + header.str() + ",\n  \"fields\": [\n";
    // The outer JSON is put together by hand to keep one field per line; the last one takes no
    // comma.
    for (std::size_t at = 0; at < video_field_count; ++at) {
        const auto& facts = video_field_facts::all[at];
        JsonWriter field;
        field.begin_object().key("key").value(facts.key).key("column");
        if (facts.column.empty()) field.null();
        else field.value(facts.column);
        field.key("carry").value(carry_name(facts.carry)).end_object();
        listing += "    " + field.str() + (at + 1 < video_field_count ? ",\n" : "\n");
    }
    return listing + "  ]\n}\n";
}

}  // namespace rk
