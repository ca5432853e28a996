#pragma once
// The tag file's CSV: RFC 4180 quoting, any of CR, LF and CRLF ending a
// record, blank lines passed over, malformed quoting taken as data. Written
// by hand because the messages name records, lines and bytes exactly.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 1;  // where the reader stood before the record
    std::size_t byte = 0;
};

class CsvReader {
public:
    explicit CsvReader(std::string_view text) : text_(text) {}
    // Reads the next record; false after the last.
    bool next(CsvRecord& record);

private:
    std::string read_field();
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

// "CSV parse error: record {number} (line ..., field: ..., byte: ...):
// invalid utf-8: ..." for the first field of `record` that is not UTF-8.
std::optional<std::string> csv_utf8_error(const CsvRecord& record, std::size_t number);

// Appends `field`, in double quotes (quotes doubled) only when it holds a
// comma, a double quote, CR or LF.
void append_csv_field(std::string& out, std::string_view field);

}  // namespace rk
