#include "exchange/row_tape.hpp"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "exchange/record_fields.hpp"

namespace rk {

namespace {

using namespace manifest;

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// The kind of each row on the tape, in the order of ManifestRows.
template <class Row>
constexpr char kTag = 0;
template <> constexpr char kTag<VideoRow> = 1;
template <> constexpr char kTag<TagRow> = 2;
template <> constexpr char kTag<VideoTagPair> = 3;
template <> constexpr char kTag<PlaylistRow> = 4;
template <> constexpr char kTag<PlaylistVideoRow> = 5;
template <> constexpr char kTag<FolderThumbRow> = 6;
template <> constexpr char kTag<BookmarkRow> = 7;

template <class T>
void put_raw(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void put(std::string& out, const std::string& text) {
    put_raw(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

template <class T>
    requires std::is_arithmetic_v<T>
void put(std::string& out, T value) {
    put_raw(out, value);
}

template <class T>
void put(std::string& out, const std::optional<T>& maybe) {
    put_raw(out, static_cast<char>(maybe.has_value()));
    if (maybe) put(out, *maybe);
}

class Reader {
public:
    explicit Reader(const std::string& block) : at_(block.data()), end_(block.data() + block.size()) {}
    bool done() const { return at_ == end_; }
    char tag() { return *at_++; }

    template <class T>
    void raw(T& value) {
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
    void get(T& value) {
        raw(value);
    }
    template <class T>
    void get(std::optional<T>& maybe) {
        char present = 0;
        raw(present);
        if (!present) {
            maybe.reset();
            return;
        }
        if (!maybe) maybe.emplace();
        get(*maybe);
    }

private:
    const char* at_;
    const char* end_;
};

template <class Row>
std::optional<std::string> replay_one(Reader& reader, Row& row, ManifestRows& rows) {
    for_each_field<Row>([&](const auto& f) { reader.get(row.*(f.member)); });
    return rows.take(row);
}

}  // namespace

template <class Row>
std::optional<std::string> RowTape::record(const Row& row) {
    scratch_.clear();
    scratch_.push_back(kTag<Row>);
    for_each_field<Row>([&](const auto& f) { put(scratch_, row.*(f.member)); });
    if (blocks_.empty() || blocks_.back().size() + scratch_.size() > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kBlockBytes, scratch_.size()));
    }
    blocks_.back().append(scratch_);
    return std::nullopt;
}

std::optional<std::string> RowTape::take(VideoRow& row) { return record(row); }
std::optional<std::string> RowTape::take(TagRow& row) { return record(row); }
std::optional<std::string> RowTape::take(VideoTagPair& row) { return record(row); }
std::optional<std::string> RowTape::take(PlaylistRow& row) { return record(row); }
std::optional<std::string> RowTape::take(PlaylistVideoRow& row) { return record(row); }
std::optional<std::string> RowTape::take(FolderThumbRow& row) { return record(row); }
std::optional<std::string> RowTape::take(BookmarkRow& row) { return record(row); }

std::optional<std::string> RowTape::replay(ManifestRows& rows) const {
    VideoRow video;
    TagRow tag;
    VideoTagPair link;
    PlaylistRow playlist;
    PlaylistVideoRow entry;
    FolderThumbRow folder;
    BookmarkRow bookmark;
    for (const auto& block : blocks_) {
        Reader reader(block);
        while (!reader.done()) {
            std::optional<std::string> refusal;
            switch (reader.tag()) {
            case kTag<VideoRow>: refusal = replay_one(reader, video, rows); break;
            case kTag<TagRow>: refusal = replay_one(reader, tag, rows); break;
            case kTag<VideoTagPair>: refusal = replay_one(reader, link, rows); break;
            case kTag<PlaylistRow>: refusal = replay_one(reader, playlist, rows); break;
            case kTag<PlaylistVideoRow>: refusal = replay_one(reader, entry, rows); break;
            case kTag<FolderThumbRow>: refusal = replay_one(reader, folder, rows); break;
            case kTag<BookmarkRow>: refusal = replay_one(reader, bookmark, rows); break;
            }
            if (refusal) return refusal;
        }
    }
    return std::nullopt;
}

}  // namespace rk
