/*
 * Splits CSV text into records with one forward cursor, and quotes fields for output. next()
 * passes over blank lines, then alternates between read_field(), which stops on a separator
 * without consuming it, and its own handling of that separator. Both move the same offset and line
 * number. Field bytes are copied unchecked, so csv_utf8_error() tests a finished record
 * afterwards.
 */
#include "exchange/csv.hpp"

#include <fmt/format.h>

#include "core/utf8.hpp"

namespace rk {

bool CsvReader::next(CsvRecord& record) {
    record.line = line_;
    record.byte = at_;
    record.fields.clear();
    // A line with no characters at all is no record.
    while (at_ < text_.size() && (text_[at_] == '\n' || text_[at_] == '\r')) {
        if (text_[at_] == '\n') ++line_;
        ++at_;
    }
    if (at_ == text_.size()) return false;
    for (;;) {
        record.fields.push_back(read_field());
        // A comma promises another field, so "a," at the end of the text gives "a" and an empty
        // field.
        if (at_ < text_.size() && text_[at_] == ',') {
            ++at_;
            continue;
        }
        // Only LF raises the line number, so CRLF counts once and a lone CR not at all.
        if (at_ < text_.size() && text_[at_] == '\r') ++at_;
        if (at_ < text_.size() && text_[at_] == '\n') {
            ++at_;
            ++line_;
        }
        return true;
    }
}

std::string CsvReader::read_field() {
    std::string field;
    const auto ends_field = [&] {
        return at_ == text_.size() || text_[at_] == ',' || text_[at_] == '\r' || text_[at_] == '\n';
    };
    if (at_ < text_.size() && text_[at_] == '"') {
        ++at_;
        // An unclosed quote runs to the end of the text.
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            // A doubled quote is one quote of data; a single one closes: "a""b"c is read as a"bc.
            if (c == '"') {
                if (at_ < text_.size() && text_[at_] == '"') {
                    field.push_back('"');
                    ++at_;
                    continue;
                }
                break;
            }
            if (c == '\n') ++line_;
            field.push_back(c);
        }
    }
    // Unquoted text, and whatever follows a closing quote, up to the field's end.
    while (!ends_field()) field.push_back(text_[at_++]);
    return field;
}

std::optional<std::string> csv_utf8_error(const CsvRecord& record, std::size_t number) {
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const Utf8Scan scan = scan_utf8(record.fields[i]);
        if (scan.valid_up_to == record.fields[i].size()) continue;
        return fmt::format(
            "CSV parse error: record {} (line {}, field: {}, byte: {}): invalid utf-8: invalid UTF-8 in field {} near "
            "byte index {}",
            number, record.line, i, record.byte, i, scan.valid_up_to);
    }
    return std::nullopt;
}

void append_csv_field(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

}  // namespace rk
