/*
 * Keeps manifest rows as packed bytes and later hands them, decoded, to another row consumer.
 * record() appends a row to the track of its type, and replay() decodes the tracks one after
 * another. The bytes carry no field marks: writing and reading agree only because both walk the
 * same field table with matching put and get overloads. Rows keep their order within a table, but
 * not the order in which tables arrived.
 */
#include "exchange/row_tape.hpp"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "exchange/record_fields.hpp"

namespace rk {

namespace {

using namespace manifest;

// The track of each table, in the order of ManifestRows.
template <class Row>
constexpr std::size_t kTrack = 0;
// Each row type needs a number of its own, because a track is decoded with a single field table. A
// new row type without a specialization would fall back to 0 and mix with the videos.
template <>
constexpr std::size_t kTrack<VideoRow> = 0;
template <>
constexpr std::size_t kTrack<TagRow> = 1;
template <>
constexpr std::size_t kTrack<VideoTagPair> = 2;
template <>
constexpr std::size_t kTrack<PlaylistRow> = 3;
template <>
constexpr std::size_t kTrack<PlaylistVideoRow> = 4;
template <>
constexpr std::size_t kTrack<FolderThumbRow> = 5;
template <>
constexpr std::size_t kTrack<BookmarkRow> = 6;

// Copies the value as it lies in memory, so the tape is only readable with the same type sizes and
// byte order.
template <class T>
void put_raw(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A 4-byte length goes first, so "ab" takes 6 bytes.
void put(std::string& out, const std::string& text) {
    put_raw(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

template <class T>
requires std::is_arithmetic_v<T>
void put(std::string& out, T value) { put_raw(out, value); }

// One presence byte goes first: an absent value takes 1 byte, a present "ab" takes 7.
template <class T>
void put(std::string& out, const std::optional<T>& maybe) {
    put_raw(out, static_cast<char>(maybe.has_value()));
    if (maybe) put(out, *maybe);
}

// Mirrors the put functions. It checks no lengths, so it must be given whole rows and read them in
// exactly the order they were written.
class Reader {
public:
    Reader(const char* bytes, std::size_t size) : at_(bytes), end_(bytes + size) {}
    bool done() const { return at_ == end_; }

    template <class T>
    void raw(T& value) {
        // Values are packed without padding and may be unaligned, which memcpy allows and a cast
        // pointer would not.
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
    }
    void get(std::string& text) {
        std::uint32_t size = 0;
        raw(size);
        text.assign(at_, size);
        at_ += size;
    }
    template <class T>
    requires std::is_arithmetic_v<T>
    void get(T& value) { raw(value); }
    template <class T>
    void get(std::optional<T>& maybe) {
        char present = 0;
        raw(present);
        if (!present) {
            maybe.reset();
            return;
        }
        // A value already there is kept and overwritten, so a string can reuse its memory.
        if (!maybe) maybe.emplace();
        get(*maybe);
    }

private:
    const char* at_;
    const char* end_;
};

}  // namespace

template <class Row>
std::optional<std::string> RowTape::record(const Row& row) {
    // The row is encoded in scratch first, because its size must be known before a block is
    // chosen.
    scratch_.clear();
    for_each_field<Row>([&](const auto& f) { put(scratch_, row.*(f.member)); });
    Track& track = tracks_[kTrack<Row>];
    // A row never spans two blocks. With 10 bytes left and a row of 20, a new block is started and
    // those 10 stay unused; `used` tells the replay where to stop.
    if (track.empty() || track.back().used + scratch_.size() > track.back().capacity) {
        const std::size_t capacity = platform::large_buffer_size(scratch_.size());
        auto bytes = platform::allocate_large_buffer(capacity);
        // Running out of memory is thrown, not returned as a refusal.
        if (!bytes) throw std::bad_alloc();
        track.push_back(Block{std::move(bytes), 0, capacity});
    }
    Block& block = track.back();
    std::memcpy(block.bytes.get() + block.used, scratch_.data(), scratch_.size());
    block.used += scratch_.size();
    return std::nullopt;
}

std::optional<std::string> RowTape::take(VideoRow& row) { return record(row); }
std::optional<std::string> RowTape::take(TagRow& row) { return record(row); }
std::optional<std::string> RowTape::take(VideoTagPair& row) { return record(row); }
std::optional<std::string> RowTape::take(PlaylistRow& row) { return record(row); }
std::optional<std::string> RowTape::take(PlaylistVideoRow& row) { return record(row); }
std::optional<std::string> RowTape::take(FolderThumbRow& row) { return record(row); }
std::optional<std::string> RowTape::take(BookmarkRow& row) { return record(row); }

template <class Row>
std::optional<std::string> RowTape::replay_track(ManifestRows& rows) const {
    // One row serves the whole track. Each field is assigned anew for every row, so it does not
    // matter if the consumer moved from it.
    Row row;
    for (const auto& block : tracks_[kTrack<Row>]) {
        Reader reader(block.bytes.get(), block.used);
        while (!reader.done()) {
            for_each_field<Row>([&](const auto& f) { reader.get(row.*(f.member)); });
            if (auto refusal = rows.take(row)) return refusal;
        }
    }
    return std::nullopt;
}

std::optional<std::string> RowTape::replay(ManifestRows& rows) const {
    // The tables follow in this fixed order, and the first refusal keeps the later ones from being
    // replayed. The tape itself is not changed.
    std::optional<std::string> refusal = replay_track<VideoRow>(rows);
    if (!refusal) refusal = replay_track<TagRow>(rows);
    if (!refusal) refusal = replay_track<VideoTagPair>(rows);
    if (!refusal) refusal = replay_track<PlaylistRow>(rows);
    if (!refusal) refusal = replay_track<PlaylistVideoRow>(rows);
    if (!refusal) refusal = replay_track<FolderThumbRow>(rows);
    if (!refusal) refusal = replay_track<BookmarkRow>(rows);
    return refusal;
}

}  // namespace rk
