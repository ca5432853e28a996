// The manifest reader: nlohmann's SAX parser takes the tokens from the byte
// window (manifest_input); the handler here passes them to the record
// readers (manifest_records) and, where the parser stops, has the fault
// finder (manifest_faults) word the fault, with the line and column where
// reading stopped.
#include "exchange/manifest_reader.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/field_values.hpp"
#include "exchange/manifest_faults.hpp"
#include "exchange/manifest_input.hpp"
#include "exchange/manifest_records.hpp"

namespace rk {

namespace {

using namespace manifest;

// Deeper nesting is refused: a hostile manifest nested 100,000 deep costs
// nothing but this refusal.
constexpr std::size_t kMaxNesting = 128;

// ---- The SAX handler ----------------------------------------------------------

class ManifestHandler {
public:
    // `input` must be the window the parser reads from, since the callbacks take token ends from
    // its offset. It is held by reference and must outlive the handler.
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
        // The scalar points at the parser's own text buffer, which the next token overwrites, so
        // the pointer is good only during this call.
        Scalar value{.kind = Scalar::Kind::string, .text = &text};
        return deliver(value, in_.offset());
    }
    // The SAX interface demands this callback, but JSON text has no binary values.
    bool binary(nlohmann::json::binary_t&) { return fail("expected value", in_.offset()); }

    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name) {
        const std::size_t end = in_.offset();
        Open& top = open_.back();
        // Set before the frame is asked, so that syntax_fault() expects a colon and a value next.
        // value_done() clears after_key once that value is complete.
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

    // The parser's own position and message are ignored: the fault is worked out again from the
    // last good token, so that all faults share one wording and one way of counting.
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

    // The frame that takes the next value: the document's own at the top level, otherwise that of
    // the innermost open object or array. Null means the value lies inside a skipped one, and is
    // parsed but handed to nobody.
    Frame* consumer() { return open_.empty() ? &document_frame_ : open_.back().frame.get(); }
    bool surplus() const { return !open_.empty() && open_.back().frame && open_.back().frame->full(); }

    bool fail(std::string message, std::size_t index) {
        fault_ = Fault{std::move(message), index};
        return false;
    }

    // Both move together because token_start() and syntax_fault() look back from last_end_. Bytes
    // before the kept point may be gone from the window, so nothing may read before it.
    void mark(std::size_t end) {
        last_end_ = end;
        in_.keep_from(end);
    }

    void value_done(std::size_t end) {
        mark(end);
        // With nothing open, the value just finished is the whole document. Anything but white
        // space after it is then "trailing characters".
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
        // In {"a": 7} the key ends at offset 4; the colon there and the space after it are passed
        // over, which gives 6, the offset of the 7.
        FaultFinder finder(in_);
        std::size_t at = finder.skip_white_space(last_end_);
        const int c = in_.byte_at(at);
        if (c == ',' || c == ':') at = finder.skip_white_space(at + 1);
        return at;
    }

    bool deliver(Scalar& value, std::size_t end) {
        // The fullness check comes before the scalar is handed over, so a frame that is full never
        // sees a surplus element. The index falls just past that element's first byte.
        if (surplus()) return fail("trailing characters", token_start() + 1);
        if (Frame* frame = consumer())
            if (auto refusal = frame->scalar(value)) return fail(std::move(*refusal), end);
        value_done(end);
        return true;
    }

    bool number_value(Scalar value) {
        // The parser has to read one byte beyond a number to know that it ended, so the input's
        // offset is no reliable end here. The end is found by scanning the number again from its
        // first byte.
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
        else
            while (is_digit(in_.byte_at(i))) ++i;
        if (in_.byte_at(i) == '.' && is_digit(in_.byte_at(i + 1))) {
            i += 1;
            while (is_digit(in_.byte_at(i))) ++i;
        }
        if (in_.byte_at(i) == 'e' || in_.byte_at(i) == 'E') {
            // The exponent counts only if a digit follows its optional sign, so i moves only then.
            // For "-1.5e+3" at offset 10 the result is 17.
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
        // The parser has just taken the bracket, so it is the byte before the offset.
        const std::size_t start = end - 1;
        if (surplus()) return fail("trailing characters", start + 1);
        std::unique_ptr<Frame> frame;
        // Under a skipped value there is no parent, so the new level gets no frame either and its
        // whole subtree is skipped. It still goes on the stack, as nesting and syntax are checked
        // there too.
        if (Frame* parent = consumer()) {
            auto opened = parent->open(array);
            if (!opened) return fail(std::move(opened.error()), start);
            frame = std::move(*opened);
        }
        // 128 levels may be open at once; the bracket that would open the 129th is refused.
        if (open_.size() >= kMaxNesting) return fail("recursion limit exceeded", end);
        open_.push_back(Open{array, std::move(frame)});
        mark(end);
        return true;
    }

    bool close() {
        const std::size_t end = in_.offset();
        Open closing = std::move(open_.back());
        // Popped first, so that consumer() below finds the parent and value_done() updates the
        // parent's state.
        open_.pop_back();
        if (closing.frame)
            if (auto refusal = closing.frame->close()) return fail(std::move(*refusal), end);
        if (Frame* parent = consumer())
            if (auto refusal = parent->child_done()) {
                // Here the text is sound but the consumer refused what was read, so in_text is
                // false and read_manifest() reports the message without a line and column.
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
        // For [1 2] the last token ends at offset 2 and the search finds the 2 at offset 3, where
        // a comma or bracket was due: index 4.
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
                // The colon is there, so the fault lies in the value after it.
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
        // A full frame refuses a further element whatever it looks like, so a malformed one gets
        // the same message as a well-formed one does in deliver().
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
        // The returned flag is not needed: each callback that returns false has set a fault first.
        // The fault is moved out before the handler goes away.
        nlohmann::json::sax_parse(InputIterator{&input}, InputIterator{}, &handler);
        fault = std::move(handler.fault());
    }
    if (fault && !fault->in_text)
        return std::unexpected(ManifestFailure{ManifestFailure::Stage::rows, std::move(fault->message)});
    std::string where;
    // Must come before drain(), which drops the window that the line and column are counted from.
    if (fault) where = input.position(fault->index);
    // The rest is read even after a syntax fault, so that a size or UTF-8 failure further on is
    // still found.
    input.drain();
    // Checked ahead of the syntax fault, because a failed read looks like the end of the input to
    // the parser, and its "EOF" fault would hide the real cause.
    if (input.failure()) return std::unexpected(ManifestFailure{ManifestFailure::Stage::reading, *input.failure()});
    if (fault)
        return std::unexpected(ManifestFailure{ManifestFailure::Stage::parsing, fault->message + " at " + where});
    return document;
}

}  // namespace rk
