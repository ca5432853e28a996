#pragma once
// Tags as a CSV file of (category, name) records: export_tags_csv and
// import_tags_csv.
#include <cstdint>
#include <expected>
#include <string>

#include "core/json_writer.hpp"
#include "core/program_state.hpp"

namespace rk {

struct TagCsvImportResult {
    std::uint32_t added = 0;
    std::uint32_t skipped = 0;
};

void write_json(JsonWriter& out, const TagCsvImportResult& result);

// Writes every tag, ordered by category then name (byte order), after a
// byte-order mark and the header "category,name"; answers the tags written.
std::expected<std::uint32_t, std::string> export_tags_csv(const std::string& file_path, ProgramState& state);

// Adds each (category, name) record the library does not hold yet, row by
// row: tags added before a failure stay.
std::expected<TagCsvImportResult, std::string> import_tags_csv(const std::string& file_path, ProgramState& state);

}  // namespace rk
