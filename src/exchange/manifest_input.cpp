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

}  // namespace

ManifestInput::ManifestInput(ByteSource& source, std::uint64_t limit)
    : source_(source), limit_(limit), chunk_(std::make_unique<char[]>(kChunkBytes)) {}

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
        pos_ = window_.size();
        refill();
    }
}

bool ManifestInput::refill() {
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

bool ManifestInput::stop(std::optional<std::string> failure) {
    ended_ = true;
    if (failure && !failure_) failure_ = std::move(failure);
    return false;
}

void ManifestInput::drop_unneeded() {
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

}  // namespace rk::manifest
