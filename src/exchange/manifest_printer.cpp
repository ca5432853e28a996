// Prints the manifest: each member on its own line, two spaces per level,
// "key": value, empty lists as "[]".
#include <charconv>

#include "core/json_writer.hpp"
#include "exchange/manifest.hpp"
#include "exchange/record_fields.hpp"

namespace rk {

namespace {

using namespace manifest;

// One empty_ flag serves all levels: open() sets it for the new object or array, and close()
// clears it because the parent now holds at least the value just closed. Each value must therefore
// be announced by key() or element() first, except the outermost one.
class IndentedPrinter {
public:
    std::string take() && { return std::move(out_); }
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

    void open(char bracket) {
        out_.push_back(bracket);
        ++level_;
        empty_ = true;
    }
    void close(char bracket) {
        --level_;
        // The level has already dropped, so the bracket lines up with the line that opened it.
        // With no members there is no line break, which gives "[]".
        if (!empty_) new_line();
        out_.push_back(bracket);
        empty_ = false;
    }
    void element() {
        if (!empty_) out_.push_back(',');
        new_line();
        empty_ = false;
    }
    void key(std::string_view name) {
        element();
        append_json_string(out_, name);
        out_ += ": ";
    }

    void value(const std::string& text) { append_json_string(out_, text); }
    void value(bool flag) { out_ += flag ? "true" : "false"; }
    void value(double number) { out_ += format_json_double(number); }
    template <class Int>
    requires std::is_integral_v<Int>
    void value(Int number) {
        // The longest 64-bit integers take 20 characters. to_chars writes no terminating null,
        // hence the append by range.
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number);
        out_.append(buf, end);
    }
    template <class T>
    void value(const std::optional<T>& maybe) {
        if (maybe) value(*maybe);
        else out_ += "null";
    }
    // Calls record(), which calls value() again for each field, so lists nested in records print
    // at the right depth.
    template <class Row>
    void value(const std::vector<Row>& rows) {
        open('[');
        for (const auto& row : rows) {
            element();
            record(row);
        }
        close(']');
    }

    template <class R>
    void record(const R& r) {
        open('{');
        for_each_field<R>([&](const auto& f) {
            key(f.key);
            value(r.*(f.member));
        });
        close('}');
    }

private:
    void new_line() {
        out_.push_back('\n');
        out_.append(static_cast<std::size_t>(level_) * 2, ' ');
    }

    std::string out_;
    int level_ = 0;
    bool empty_ = true;  // the open object or array has no member yet
};

}  // namespace

// The reserved size is an estimate, not a bound: 1000 videos and 200 bookmarks reserve 695,296
// bytes, and the string still grows if the text needs more.
std::string serialize_library_export(const LibraryExport& document) {
    IndentedPrinter printer;
    // About 600 bytes per video row: one allocation instead of a doubling series.
    printer.reserve(4096 + document.videos.size() * 640 + document.bookmarks.size() * 256);
    printer.record(document);
    return std::move(printer).take();
}

}  // namespace rk
