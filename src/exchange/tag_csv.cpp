/*
 * Moves the tags table to and from CSV text that is held whole in memory. Export runs one ordered
 * query, builds the text row by row and writes the file after the last row. Import finds its two
 * columns by heading, then takes the records one at a time and looks each tag up before inserting
 * it. Errors from the file, the text and the database all come back as the message of the result,
 * and the first one ends the call.
 */
#include "exchange/tag_csv.hpp"

#include <string_view>

#include "core/ascii.hpp"
#include "core/file_io.hpp"
#include "core/ids.hpp"
#include "core/names.hpp"
#include "exchange/csv.hpp"

namespace rk {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The file is read whole: far more than any list of tags, little enough to
// hold in memory.
constexpr std::uint64_t kTagFileLimit = std::uint64_t{64} << 20;

// The first header field equal to `name`, ASCII letters compared without case.
std::optional<std::size_t> find_column(const std::vector<std::string>& header, std::string_view name) {
    // The leftmost match wins: with the header "Name,category,name", a search for "name" gives 0.
    for (std::size_t i = 0; i < header.size(); ++i)
        if (equals_ignoring_ascii_case(header[i], name)) return i;
    return std::nullopt;
}

// A record can be shorter than the header. Under "category,name" the record "music" has one field,
// so column 1 gives empty text instead of a read past the end, and import skips the record. The
// view points into `record` and lasts only until that is filled again.
std::string_view field_or_empty(const CsvRecord& record, std::size_t column) {
    return column < record.fields.size() ? std::string_view(record.fields[column]) : std::string_view();
}

}  // namespace

void write_json(JsonWriter& out, const TagCsvImportResult& result) {
    out.begin_object();
    out.key("added").value(result.added);
    out.key("skipped").value(result.skipped);
    out.end_object();
}

std::expected<std::uint32_t, std::string> export_tags_csv(const std::string& file_path, ProgramState& state) {
    auto db = state.db.lock();
    auto query = db->prepare("SELECT category, name FROM tags ORDER BY category, name");
    if (!query) return std::unexpected(query.error());
    std::string file(kByteOrderMark);
    file += "category,name\n";
    std::uint32_t written = 0;
    for (;;) {
        auto row = query->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) break;
        auto category = query->text_view(0);
        if (!category) return std::unexpected(category.error());
        auto name = query->text_view(1);
        if (!name) return std::unexpected(name.error());
        // The views belong to the statement's current row, so both are copied into the text before
        // the next step.
        append_csv_field(file, *category);
        file.push_back(',');
        append_csv_field(file, *name);
        file.push_back('\n');
        ++written;
    }
    // A query that fails midway returns before this, leaving a file already at the path untouched.
    if (auto saved = write_whole_file(file_path, file); !saved) return std::unexpected(saved.error());
    return written;
}

std::expected<TagCsvImportResult, std::string> import_tags_csv(const std::string& file_path, ProgramState& state) {
    auto bytes = read_whole_file(file_path, kTagFileLimit);
    if (!bytes) return std::unexpected(bytes.error());
    std::string_view text = *bytes;
    // Left in place, the mark would become part of the first heading, and "category" would not be
    // found there.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

    CsvReader reader(text);
    CsvRecord record;
    const bool has_header = reader.next(record);
    if (has_header)
        if (auto bad = csv_utf8_error(record, 0)) return std::unexpected(*bad);
    // Without a header record this stays empty, so such a file gets the same answer as one lacking
    // the column.
    const auto category_column = has_header ? find_column(record.fields, "category") : std::nullopt;
    if (!category_column) return std::unexpected("CSVに 'category' 列が見つかりません");
    const auto name_column = find_column(record.fields, "name");
    if (!name_column) return std::unexpected("CSVに 'name' 列が見つかりません");

    // Taken after the file and its header have passed, then held to the return, so no other user
    // of this lock can add a tag between a lookup and its insert.
    auto db = state.db.lock();
    auto exists = db->prepare("SELECT 1 FROM tags WHERE name = ?1 AND category = ?2 LIMIT 1");
    if (!exists) return std::unexpected(exists.error());
    auto insert = db->prepare("INSERT INTO tags (id, name, category) VALUES (?1, ?2, ?3)");
    if (!insert) return std::unexpected(insert.error());
    // No transaction: each tag is committed as it is added.
    TagCsvImportResult result;
    // The header was record 0, so the data records count from 1.
    for (std::size_t number = 1; reader.next(record); ++number) {
        if (auto bad = csv_utf8_error(record, number)) return std::unexpected(*bad);
        const std::string_view category = trim_white_space(field_or_empty(record, *category_column));
        const std::string_view name = trim_white_space(field_or_empty(record, *name_column));
        if (category.empty() || name.empty()) {
            ++result.skipped;
            continue;
        }
        // The pair is compared, so a known name under another category is a new tag. A pair
        // repeated in the file finds the row its first appearance inserted: two equal new records
        // give added 1, skipped 1.
        if (auto bound = exists->bind_all(name, category); !bound) return std::unexpected(bound.error());
        auto found = exists->step();
        if (!found) return std::unexpected(found.error());
        if (*found) {
            ++result.skipped;
            continue;
        }
        if (auto added = insert->execute(new_uuid_v4(), name, category); !added) return std::unexpected(added.error());
        ++result.added;
    }
    return result;
}

}  // namespace rk
