#include "exchange/manifest_input.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "core/utf8.hpp"

namespace rk::manifest {

namespace {

constexpr std::size_t kChunkBytes = 256 * 1024;
// No value the system writes comes near this (a bookmark's picture is the
// largest, under a megabyte even uncompressed). A longer one is refused as
// it arrives: while a value is read its text is held here and twice in the
// parser, so this bound keeps a hostile value below an ordinary import's
// memory.
constexpr std::size_t kValueLimit = std::size_t{4} << 20;

std::string value_too_long() { return fmt::format("the manifest holds a value longer than {} bytes", kValueLimit); }

}  // namespace

ManifestInput::ManifestInput(ByteSource& source, std::uint64_t limit)
    : source_(source), limit_(limit), chunk_(std::make_unique<char[]>(kChunkBytes)) {}

void ManifestInput::keep_from(std::size_t at) {
    if (at - value_start(at) > kValueLimit) stop(value_too_long());
    keep_ = at;
    separator_.reset();
}

std::string ManifestInput::position(std::size_t index) const {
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

void ManifestInput::drain() {
    while (!ended_) {
        keep_ = base_ + window_.size();
        separator_.reset();
        pos_ = window_.size();
        refill();
    }
}

bool ManifestInput::refill() {
    if (ended_) return false;
    // The parser has read the window: a value already past the limit is
    // refused before more of it is held.
    const std::size_t end = base_ + window_.size();
    const std::size_t start = value_start(end);
    if (end - start > kValueLimit) return stop(value_too_long());
    // Between two tokens, with the whole window read, the white space that
    // comes next is passed over here: the parser would keep what it skips
    // until its next text or number. Not before the parser has had a byte:
    // it takes a byte-order mark at its very start for white space.
    const bool between_tokens = start == end && pos_ == window_.size() && end > 0;
    drop_unneeded(between_tokens ? 1 : kChunkBytes);
    for (;;) {
        auto got = source_.read(chunk_.get(), kChunkBytes);
        if (!got) return stop(std::move(got.error()));
        if (*got == 0) return stop(unchecked_ == 0 ? std::nullopt : std::optional<std::string>(kNotUtf8Message));
        total_ += *got;
        if (total_ > limit_) return stop(fmt::format("the manifest is larger than {} bytes", limit_));
        std::string_view added(chunk_.get(), *got);
        if (between_tokens) {
            const std::size_t blank = std::min(added.find_first_not_of(" \t\n\r"), added.size());
            pass_over(added.substr(0, blank));
            added.remove_prefix(blank);
            if (added.empty()) continue;
        }
        window_.append(added);
        const std::string_view fresh = std::string_view(window_).substr(window_.size() - added.size() - unchecked_);
        const Utf8Scan scan = scan_utf8(fresh);
        if (scan.valid_up_to < fresh.size() && !scan.truncated) {
            window_.resize(window_.size() - added.size());  // the parser never sees bytes that are not UTF-8
            return stop(std::string(kNotUtf8Message));
        }
        unchecked_ = fresh.size() - scan.valid_up_to;
        return true;
    }
}

bool ManifestInput::stop(std::optional<std::string> failure) {
    ended_ = true;
    if (failure && !failure_) failure_ = std::move(failure);
    return false;
}

void ManifestInput::drop_unneeded(std::size_t at_least) {
    // The white space the parser has passed after the kept point is not
    // needed either: only the separator in it is remembered. Never the
    // unfinished character at the end: it is checked with the next chunk.
    std::optional<std::size_t> separator;
    const std::size_t needed_from = std::min(value_start(base_ + pos_, &separator), base_ + pos_);
    const std::size_t drop = std::min(needed_from - base_, window_.size() - unchecked_);
    if (drop < at_least) return;
    if (separator && *separator < base_ + drop) separator_ = DroppedSeparator{*separator, window_[*separator - base_]};
    pass_over(std::string_view(window_.data(), drop));
    window_.erase(0, drop);
    pos_ -= drop;
}

void ManifestInput::pass_over(std::string_view bytes) {
    lines_before_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (const std::size_t newline = bytes.rfind('\n'); newline != std::string_view::npos)
        last_newline_before_ = base_ + newline;
    base_ += bytes.size();
}

std::size_t ManifestInput::value_start(std::size_t end, std::optional<std::size_t>* separator) const {
    std::size_t at = std::max(keep_, base_);
    bool separated = separator_.has_value();
    for (; at < end; ++at) {
        const char c = window_[at - base_];
        if (is_white_space(c)) continue;
        if (separated || (c != ',' && c != ':')) break;
        separated = true;
        if (separator != nullptr) *separator = at;
    }
    return std::min(at, end);
}

}  // namespace rk::manifest
