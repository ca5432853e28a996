// The manifest reader: nlohmann's SAX parser supplies the tokens; our own
// code fills the records by their key classes and words every fault, with the
// line and column where reading stopped.
#include "exchange/manifest_reader.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "core/utf8.hpp"
#include "exchange/field_values.hpp"
#include "exchange/record_fields.hpp"

namespace rk {

namespace {

using namespace manifest;

// Deeper nesting is refused: a hostile manifest nested 100,000 deep costs
// nothing but this refusal.
constexpr std::size_t kMaxNesting = 128;
constexpr std::size_t kChunkBytes = 256 * 1024;
// No value the system writes comes near this (a bookmark's picture is the
// largest, under a megabyte even uncompressed). A longer one is refused as
// it arrives: while a value is read its text is held here and twice in the
// parser, so this bound keeps a hostile value below an ordinary import's
// memory.
constexpr std::size_t kValueLimit = std::size_t{4} << 20;

// The manifest's bytes as the parser reads them, checked as they arrive,
// with the part from the last token on kept for looking back.
class ManifestInput {
public:
    ManifestInput(ByteSource& source, std::uint64_t limit) : source_(source), limit_(limit) {}

    bool at_end() { return pos_ == window_.size() && !refill(); }
    char current() const { return window_[pos_]; }
    void advance() { ++pos_; }
    // Absolute offset of the next byte the parser reads.
    std::size_t offset() const { return base_ + pos_; }

    // The byte at an absolute offset at or after the kept point; -1 past the
    // end.
    int byte_at(std::size_t at) {
        while (at >= base_ + window_.size())
            if (!refill()) return -1;
        return static_cast<unsigned char>(window_[at - base_]);
    }
    // Bytes before `at` are no longer needed.
    void keep_from(std::size_t at) { keep_ = at; }

    // "line L column C" of the point after `index` bytes.
    std::string position(std::size_t index) const {
        index = std::clamp(index, base_, base_ + window_.size());
        const std::string_view seen(window_.data(), index - base_);
        const auto lines = lines_before_ + static_cast<std::size_t>(std::count(seen.begin(), seen.end(), '\n'));
        const std::size_t newline = seen.rfind('\n');
        std::size_t column;
        if (newline != std::string_view::npos) column = index - (base_ + newline + 1);
        else if (last_newline_before_) column = index - (*last_newline_before_ + 1);
        else column = index;
        return fmt::format("line {} column {}", lines + 1, column);
    }

    // Reads the rest, checking it, without keeping it.
    void drain() {
        while (!ended_) {
            keep_ = base_ + window_.size();
            pos_ = window_.size();
            refill();
        }
    }

    const std::optional<std::string>& failure() const { return failure_; }

private:
    bool refill() {
        if (ended_) return false;
        drop_unneeded();
        auto got = source_.read(chunk_.get(), kChunkBytes);
        if (!got) return stop(std::move(got.error()));
        const std::size_t added = *got;
        if (added == 0) return stop(unchecked_ == 0 ? std::nullopt : std::optional<std::string>(kNotUtf8Message));
        total_ += added;
        if (total_ > limit_) return stop(fmt::format("the manifest is larger than {} bytes", limit_));
        // From the end of the last token on, the bytes are one value and the white space before it.
        if (base_ + window_.size() + added - keep_ > kValueLimit + kChunkBytes)
            return stop(fmt::format("the manifest holds a value longer than {} bytes", kValueLimit));
        window_.append(chunk_.get(), added);
        const std::string_view fresh = std::string_view(window_).substr(window_.size() - added - unchecked_);
        const Utf8Scan scan = scan_utf8(fresh);
        if (scan.valid_up_to < fresh.size() && !scan.truncated) {
            window_.resize(window_.size() - added);  // the parser never sees bytes that are not UTF-8
            return stop(std::string(kNotUtf8Message));
        }
        unchecked_ = fresh.size() - scan.valid_up_to;
        return true;
    }

    bool stop(std::optional<std::string> failure) {
        ended_ = true;
        if (failure && !failure_) failure_ = std::move(failure);
        return false;
    }

    void drop_unneeded() {
        // Never the unfinished character at the end: it is checked with the next chunk.
        const std::size_t drop = std::min(std::min(keep_, base_ + pos_) - base_, window_.size() - unchecked_);
        if (drop < kChunkBytes) return;
        const std::string_view dropped(window_.data(), drop);
        lines_before_ += static_cast<std::size_t>(std::count(dropped.begin(), dropped.end(), '\n'));
        if (const std::size_t newline = dropped.rfind('\n'); newline != std::string_view::npos)
            last_newline_before_ = base_ + newline;
        window_.erase(0, drop);
        base_ += drop;
        pos_ -= drop;
    }

    ByteSource& source_;
    const std::uint64_t limit_;
    std::unique_ptr<char[]> chunk_ = std::make_unique<char[]>(kChunkBytes);
    std::string window_;
    std::size_t base_ = 0;  // absolute offset of window_[0]
    std::size_t pos_ = 0;
    std::size_t keep_ = 0;
    std::uint64_t total_ = 0;
    std::size_t unchecked_ = 0;  // bytes of an unfinished UTF-8 sequence at the end
    std::size_t lines_before_ = 0;
    std::optional<std::size_t> last_newline_before_;
    bool ended_ = false;
    std::optional<std::string> failure_;
};

// The parser's way into ManifestInput.
struct InputIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    ManifestInput* input = nullptr;  // null: the end

    char operator*() const { return input->current(); }
    InputIterator& operator++() {
        input->advance();
        return *this;
    }
    bool operator==(const InputIterator& other) const {
        const bool end = input == nullptr || input->at_end();
        const bool other_end = other.input == nullptr || other.input->at_end();
        return end && other_end;
    }
};

// ---- Records --------------------------------------------------------------

// The reader of one open record or list. Each method answers a refusal text
// or nothing.
class Frame {
public:
    virtual ~Frame() = default;
    virtual std::optional<std::string> key(const std::string&) { return std::nullopt; }
    // An array-form record that has all its values: more is surplus.
    virtual bool full() const { return false; }
    virtual std::optional<std::string> scalar(Scalar& value) = 0;
    // A container opens where this frame's next value stands: the frame that
    // reads it, null to skip it (the value of a key that is not ours), or the
    // refusal.
    virtual std::expected<std::unique_ptr<Frame>, std::string> open(bool array) = 0;
    virtual std::optional<std::string> close() { return std::nullopt; }
    // The container this frame opened has been read whole; a refusal here is
    // the row consumer's, not a fault of the text.
    virtual std::optional<std::string> child_done() { return std::nullopt; }
};

template <class Row>
class ListFrame;

template <class R>
class RecordFrame final : public Frame {
public:
    RecordFrame(R& record, bool array_form, ManifestRows& rows)
        : record_(record), array_form_(array_form), rows_(rows) {}

    std::optional<std::string> key(const std::string& name) override {
        slot_ = field_index<R>(name);
        if (slot_ < 0) return std::nullopt;
        const auto bit = std::uint32_t{1} << slot_;
        if (seen_ & bit) return fmt::format("duplicate field `{}`", name);
        seen_ |= bit;
        return std::nullopt;
    }

    bool full() const override { return array_form_ && count_ == field_count<R>; }

    std::optional<std::string> scalar(Scalar& value) override {
        const int slot = next_slot();
        if (slot < 0) return std::nullopt;
        return with_field<R>(static_cast<std::size_t>(slot), [&](const auto& f) -> std::optional<std::string> {
            using T = typename std::remove_cvref_t<decltype(f)>::type;
            if constexpr (is_list<T>::value) {
                return wrong_kind(value, "a sequence");
            } else {
                auto taken = FieldValue<T>::take(value);
                if (!taken) return std::move(taken.error());
                record_.*(f.member) = std::move(*taken);
                return std::nullopt;
            }
        });
    }

    std::expected<std::unique_ptr<Frame>, std::string> open(bool array) override {
        const int slot = next_slot();
        if (slot < 0) return nullptr;
        using Opened = std::expected<std::unique_ptr<Frame>, std::string>;
        return with_field<R>(static_cast<std::size_t>(slot), [&](const auto& f) -> Opened {
            using T = typename std::remove_cvref_t<decltype(f)>::type;
            if constexpr (is_list<T>::value) {
                if (!array) return std::unexpected(wrong_container(false, "a sequence"));
                return std::make_unique<ListFrame<typename T::value_type>>(rows_);
            } else {
                return std::unexpected(wrong_container(array, FieldValue<T>::expected));
            }
        });
    }

    std::optional<std::string> close() override {
        std::optional<std::string> refusal;
        std::size_t index = 0;
        for_each_field<R>([&](const auto& f) {
            const bool present = array_form_ ? index < count_ : (seen_ >> index) & 1;
            ++index;
            if (refusal || present) return;
            if (array_form_ && f.key_class != KeyClass::defaulted)
                refusal = fmt::format("invalid length {}, expected {}", count_, struct_length_text<R>());
            else if (!array_form_ && f.key_class == KeyClass::required)
                refusal = fmt::format("missing field `{}`", f.key);
        });
        return refusal;
    }

private:
    int next_slot() { return array_form_ ? static_cast<int>(count_++) : slot_; }

    R& record_;
    const bool array_form_;
    ManifestRows& rows_;  // where the rows of R's lists go
    int slot_ = -1;           // object form: the field of the last key, -1 for a key not ours
    std::uint32_t seen_ = 0;  // object form: keys met
    std::size_t count_ = 0;   // array form: values met
};

// Reads a list's rows one by one into the same buffer (so its strings keep
// their memory) and hands each to the consumer when it is whole.
template <class Row>
class ListFrame final : public Frame {
public:
    explicit ListFrame(ManifestRows& rows) : rows_(rows) {}

    std::optional<std::string> scalar(Scalar& value) override { return wrong_kind(value, struct_text<Row>()); }

    std::expected<std::unique_ptr<Frame>, std::string> open(bool array) override {
        for_each_field<Row>([&](const auto& f) {
            using T = typename std::remove_cvref_t<decltype(f)>::type;
            if constexpr (std::is_same_v<T, std::string>) (row_.*(f.member)).clear();
            else row_.*(f.member) = T{};
        });
        return std::make_unique<RecordFrame<Row>>(row_, array, rows_);
    }

    std::optional<std::string> child_done() override { return rows_.take(row_); }

private:
    ManifestRows& rows_;
    Row row_;
};

// Where the document itself stands.
class DocumentFrame final : public Frame {
public:
    DocumentFrame(LibraryExport& document, ManifestRows& rows) : document_(document), rows_(rows) {}

    std::optional<std::string> scalar(Scalar& value) override {
        return wrong_kind(value, struct_text<LibraryExport>());
    }
    std::expected<std::unique_ptr<Frame>, std::string> open(bool array) override {
        return std::make_unique<RecordFrame<LibraryExport>>(document_, array, rows_);
    }

private:
    LibraryExport& document_;
    ManifestRows& rows_;
};

// ---- Syntax faults ----------------------------------------------------------

struct Fault {
    std::string message;
    std::size_t index;         // reading stopped after this many bytes
    bool in_text = true;       // false: the row consumer refused
};

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_white_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Finds and words the fault of a malformed token, looking at the bytes from
// the token's first one.
class FaultFinder {
public:
    explicit FaultFinder(ManifestInput& input) : in_(input) {}

    std::size_t skip_white_space(std::size_t at) {
        while (is_white_space(in_.byte_at(at))) ++at;
        return at;
    }
    // Where a fault at the end of the input stands.
    std::size_t end_of_input(std::size_t at) {
        while (in_.byte_at(at) >= 0) ++at;
        return at;
    }

    Fault value(std::size_t at) {
        const int c = in_.byte_at(at);
        if (c < 0) return {"EOF while parsing a value", at};
        if (c == '"') return string(at);
        if (c == 't' || c == 'f' || c == 'n') return literal(at, c == 't' ? "true" : c == 'f' ? "false" : "null");
        if (c == '-' || is_digit(c)) return number(at);
        return {"expected value", at + 1};
    }

    Fault string(std::size_t at) {
        std::size_t i = at + 1;
        for (;;) {
            const int c = in_.byte_at(i);
            if (c < 0) return {"EOF while parsing a string", i};
            if (c == '"') return {"expected value", at + 1};  // a whole string: not where the fault lies
            if (c < 0x20) return {"control character (\\u0000-\\u001F) found while parsing a string", i + 1};
            ++i;
            if (c != '\\') continue;
            const int escape = in_.byte_at(i);
            if (escape < 0) return {"EOF while parsing a string", i};
            ++i;
            if (std::string_view("\"\\/bfnrt").find(static_cast<char>(escape)) != std::string_view::npos) continue;
            if (escape != 'u') return {"invalid escape", i};
            std::uint32_t unit = 0;
            if (auto fault = hex_escape(i, unit)) return *fault;
            if (unit >= 0xDC00 && unit <= 0xDFFF) return {"lone leading surrogate in hex escape", i};
            if (unit < 0xD800 || unit > 0xDBFF) continue;
            for (char expected : {'\\', 'u'}) {
                const int next = in_.byte_at(i);
                if (next < 0) return {"EOF while parsing a string", i};
                ++i;
                if (next != expected) return {"unexpected end of hex escape", i};
            }
            if (auto fault = hex_escape(i, unit)) return *fault;
            if (unit < 0xDC00 || unit > 0xDFFF) return {"lone leading surrogate in hex escape", i};
        }
    }

    Fault literal(std::size_t at, std::string_view word) {
        std::size_t i = at + 1;
        for (char expected : word.substr(1)) {
            const int c = in_.byte_at(i);
            if (c < 0) return {"EOF while parsing a value", i};
            ++i;
            if (c != expected) return {"expected ident", i};
        }
        return {"expected value", at + 1};
    }

    Fault number(std::size_t at) {
        std::size_t i = at;
        if (in_.byte_at(i) == '-') ++i;
        const int first = in_.byte_at(i);
        if (first < 0) return {"EOF while parsing a value", i};
        ++i;
        if (first == '0') {
            if (is_digit(in_.byte_at(i))) return {"invalid number", i + 1};
        } else if (is_digit(first)) {
            while (is_digit(in_.byte_at(i))) ++i;
        } else {
            return {"invalid number", i};
        }
        if (in_.byte_at(i) == '.') {
            ++i;
            const int c = in_.byte_at(i);
            if (c < 0) return {"EOF while parsing a value", i};
            if (!is_digit(c)) return {"invalid number", i + 1};
            while (is_digit(in_.byte_at(i))) ++i;
        }
        if (in_.byte_at(i) == 'e' || in_.byte_at(i) == 'E') {
            ++i;
            if (in_.byte_at(i) == '+' || in_.byte_at(i) == '-') ++i;
            const int c = in_.byte_at(i);
            if (c < 0) return {"EOF while parsing a value", i};
            ++i;
            if (!is_digit(c)) return {"invalid number", i};
            while (is_digit(in_.byte_at(i))) ++i;
        }
        std::string text;
        for (std::size_t k = at; k < i; ++k) text.push_back(static_cast<char>(in_.byte_at(k)));
        if (!std::isfinite(std::strtod(text.c_str(), nullptr))) return {"number out of range", i};
        return {"expected value", at + 1};
    }

private:
    std::optional<Fault> hex_escape(std::size_t& i, std::uint32_t& unit) {
        unit = 0;
        bool valid = true;
        for (int k = 0; k < 4; ++k) {
            const int c = in_.byte_at(i + k);
            if (c < 0) return Fault{"EOF while parsing a string", end_of_input(i)};
            const int digit = is_digit(c) ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
            if (digit < 0) valid = false;
            unit = unit * 16 + static_cast<std::uint32_t>(std::max(digit, 0));
        }
        i += 4;
        if (!valid) return Fault{"invalid escape", i};
        return std::nullopt;
    }

    ManifestInput& in_;
};

// ---- The SAX handler ----------------------------------------------------------

class ManifestHandler {
public:
    ManifestHandler(ManifestInput& input, LibraryExport& document, ManifestRows& rows)
        : in_(input), document_frame_(document, rows) {}

    bool null() {
        Scalar value{.kind = Scalar::Kind::null};
        return deliver(value, in_.offset());
    }
    bool boolean(bool flag) {
        Scalar value{.kind = Scalar::Kind::boolean, .boolean = flag};
        return deliver(value, in_.offset());
    }
    bool number_integer(std::int64_t number) {
        return number_value(Scalar{.kind = Scalar::Kind::integer, .integer = number});
    }
    bool number_unsigned(std::uint64_t number) {
        return number_value(Scalar{.kind = Scalar::Kind::unsigned_integer, .unsigned_integer = number});
    }
    bool number_float(double number, const std::string&) {
        return number_value(Scalar{.kind = Scalar::Kind::floating, .floating = number});
    }
    bool string(std::string& text) {
        Scalar value{.kind = Scalar::Kind::string, .text = &text};
        return deliver(value, in_.offset());
    }
    bool binary(nlohmann::json::binary_t&) { return fail("expected value", in_.offset()); }

    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name) {
        const std::size_t end = in_.offset();
        Open& top = open_.back();
        top.first = false;
        top.after_key = true;
        if (top.frame) {
            if (auto refusal = top.frame->key(name)) {
                // Reading stops past the white space after the key, and past
                // the brace when one follows.
                std::size_t at = FaultFinder(in_).skip_white_space(end);
                if (in_.byte_at(at) == '}') ++at;
                return fail(std::move(*refusal), at);
            }
        }
        mark(end);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        fault_ = syntax_fault();
        return false;
    }

    std::optional<Fault>& fault() { return fault_; }

private:
    struct Open {
        bool array;
        std::unique_ptr<Frame> frame;  // null inside a skipped value
        bool first = true;             // no member or element yet
        bool after_key = false;        // an object's key waits for its value
    };

    Frame* consumer() { return open_.empty() ? &document_frame_ : open_.back().frame.get(); }
    bool surplus() const { return !open_.empty() && open_.back().frame && open_.back().frame->full(); }

    bool fail(std::string message, std::size_t index) {
        fault_ = Fault{std::move(message), index};
        return false;
    }

    void mark(std::size_t end) {
        last_end_ = end;
        in_.keep_from(end);
    }

    void value_done(std::size_t end) {
        mark(end);
        if (open_.empty()) {
            document_read_ = true;
            return;
        }
        open_.back().first = false;
        open_.back().after_key = false;
    }

    // The first byte of the token after the last one: past white space and
    // one separator.
    std::size_t token_start() {
        FaultFinder finder(in_);
        std::size_t at = finder.skip_white_space(last_end_);
        const int c = in_.byte_at(at);
        if (c == ',' || c == ':') at = finder.skip_white_space(at + 1);
        return at;
    }

    bool deliver(Scalar& value, std::size_t end) {
        if (surplus()) return fail("trailing characters", token_start() + 1);
        if (Frame* frame = consumer())
            if (auto refusal = frame->scalar(value)) return fail(std::move(*refusal), end);
        value_done(end);
        return true;
    }

    bool number_value(Scalar value) {
        const std::size_t start = token_start();
        const std::size_t end = number_end(start);
        if (is_digit(in_.byte_at(end))) return fail("invalid number", end + 1);  // a digit after a leading zero
        // "-0" is a floating-point number, not the integer 0.
        if (value.kind == Scalar::Kind::unsigned_integer && value.unsigned_integer == 0 && in_.byte_at(start) == '-')
            value = Scalar{.kind = Scalar::Kind::floating, .floating = -0.0};
        if (value.kind == Scalar::Kind::integer && value.integer == 0 && in_.byte_at(start) == '-')
            value = Scalar{.kind = Scalar::Kind::floating, .floating = -0.0};
        return deliver(value, end);
    }

    std::size_t number_end(std::size_t i) {
        if (in_.byte_at(i) == '-') ++i;
        if (in_.byte_at(i) == '0') ++i;
        else while (is_digit(in_.byte_at(i))) ++i;
        if (in_.byte_at(i) == '.' && is_digit(in_.byte_at(i + 1))) {
            i += 1;
            while (is_digit(in_.byte_at(i))) ++i;
        }
        if (in_.byte_at(i) == 'e' || in_.byte_at(i) == 'E') {
            std::size_t j = i + 1;
            if (in_.byte_at(j) == '+' || in_.byte_at(j) == '-') ++j;
            if (is_digit(in_.byte_at(j))) {
                while (is_digit(in_.byte_at(j))) ++j;
                i = j;
            }
        }
        return i;
    }

    bool open(bool array) {
        const std::size_t end = in_.offset();
        const std::size_t start = end - 1;
        if (surplus()) return fail("trailing characters", start + 1);
        std::unique_ptr<Frame> frame;
        if (Frame* parent = consumer()) {
            auto opened = parent->open(array);
            if (!opened) return fail(std::move(opened.error()), start);
            frame = std::move(*opened);
        }
        if (open_.size() >= kMaxNesting) return fail("recursion limit exceeded", end);
        open_.push_back(Open{array, std::move(frame)});
        mark(end);
        return true;
    }

    bool close() {
        const std::size_t end = in_.offset();
        Open closing = std::move(open_.back());
        open_.pop_back();
        if (closing.frame)
            if (auto refusal = closing.frame->close()) return fail(std::move(*refusal), end);
        if (Frame* parent = consumer())
            if (auto refusal = parent->child_done()) {
                fault_ = Fault{std::move(*refusal), end, false};
                return false;
            }
        value_done(end);
        return true;
    }

    // The parser met a token it cannot take after the last good one: walk
    // the grammar from there to find and word the fault.
    Fault syntax_fault() {
        FaultFinder find(in_);
        const std::size_t at = find.skip_white_space(last_end_);
        const int c = in_.byte_at(at);
        if (open_.empty()) {
            if (!document_read_) return find.value(at);
            return {"trailing characters", at + 1};
        }
        const Open& top = open_.back();
        if (!top.array) {
            if (top.after_key) {
                if (c < 0) return {"EOF while parsing an object", at};
                if (c != ':') return {"expected `:`", at + 1};
                return find.value(find.skip_white_space(at + 1));
            }
            if (top.first) {
                if (c < 0) return {"EOF while parsing an object", at};
                if (c == '"') return find.string(at);
                return {"key must be a string", at + 1};
            }
            if (c < 0) return {"EOF while parsing an object", at};
            if (c != ',') return {"expected `,` or `}`", at + 1};
            const std::size_t next = find.skip_white_space(at + 1);
            const int n = in_.byte_at(next);
            if (n < 0) return {"EOF while parsing a value", next};
            if (n == '}') return {"trailing comma", next + 1};
            if (n == '"') return find.string(next);
            return {"key must be a string", next + 1};
        }
        if (c < 0) return {"EOF while parsing a list", at};
        if (top.first) return find.value(at);
        if (c != ',') return {"expected `,` or `]`", at + 1};
        const std::size_t next = find.skip_white_space(at + 1);
        const int n = in_.byte_at(next);
        if (n < 0) return {"EOF while parsing a value", next};
        if (n == ']') return {"trailing comma", next + 1};
        if (top.frame && top.frame->full()) return {"trailing characters", next + 1};
        return find.value(next);
    }

    ManifestInput& in_;
    DocumentFrame document_frame_;
    std::vector<Open> open_;
    std::size_t last_end_ = 0;  // just past the last token taken
    bool document_read_ = false;
    std::optional<Fault> fault_;
};

}  // namespace

std::expected<LibraryExport, ManifestFailure> read_manifest(ByteSource& source, std::uint64_t size_limit,
                                                             ManifestRows& rows) {
    ManifestInput input(source, size_limit);
    LibraryExport document;
    std::optional<Fault> fault;
    // A byte-order mark is no white space (the parser would pass over it).
    if (input.byte_at(0) == 0xEF && input.byte_at(1) == 0xBB && input.byte_at(2) == 0xBF) {
        fault = Fault{"expected value", 1};
    } else {
        ManifestHandler handler(input, document, rows);
        nlohmann::json::sax_parse(InputIterator{&input}, InputIterator{}, &handler);
        fault = std::move(handler.fault());
    }
    if (fault && !fault->in_text)
        return std::unexpected(ManifestFailure{ManifestFailure::Stage::rows, std::move(fault->message)});
    std::string where;
    if (fault) where = input.position(fault->index);
    input.drain();
    if (input.failure()) return std::unexpected(ManifestFailure{ManifestFailure::Stage::reading, *input.failure()});
    if (fault)
        return std::unexpected(ManifestFailure{ManifestFailure::Stage::parsing, fault->message + " at " + where});
    return document;
}

}  // namespace rk
