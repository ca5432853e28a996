#include "library/video_listing.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string_view>

#include "core/records.hpp"
#include "core/video_fields.hpp"

namespace rk {

namespace {

// Answer bytes reserved per record beyond its tags; the buffer only grows
// past it for unusually long texts, and pages never written cost nothing.
constexpr std::size_t kReservedPerVideo = 1024;

}  // namespace

const ListingStatements& video_listing_statements() {
    static const ListingStatements statements{
        "SELECT " + video_column_list() + " FROM videos ORDER BY created_at DESC",
        "SELECT vt.video_id, t.id, t.name, t.category, t.representative_thumbnail "
        "FROM tags t JOIN video_tags vt ON t.id = vt.tag_id"};
    return statements;
}

TagLinks::TagLinks(std::size_t expected_videos) {
    rehash(std::bit_ceil(std::max<std::size_t>(16, expected_videos * 2)));
}

std::span<const std::uint32_t> TagLinks::tags_of(std::string_view video_id) const {
    const std::uint32_t* slot = find(video_id, std::hash<std::string_view>{}(video_id));
    if (*slot == 0) return {};
    const Record& record = records_[*slot - 1];
    return {link_tags_.data() + record.first, record.count};
}

// The table slot holding `video_id`, or the empty slot where it belongs.
const std::uint32_t* TagLinks::find(std::string_view video_id, std::size_t hash) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t entry = table_[at];
        if (entry == 0) return &table_[at];
        const Record& record = records_[entry - 1];
        if (record.hash == hash && id_of(record) == video_id) return &table_[at];
    }
}

std::uint32_t TagLinks::record_of(std::string_view video_id) {
    const std::size_t hash = std::hash<std::string_view>{}(video_id);
    auto* slot = const_cast<std::uint32_t*>(find(video_id, hash));
    if (*slot != 0) return *slot - 1;
    records_.push_back(
        Record{hash, static_cast<std::uint32_t>(ids_.size()), static_cast<std::uint32_t>(video_id.size())});
    ids_.append(video_id);
    *slot = static_cast<std::uint32_t>(records_.size());
    if (records_.size() * 2 > table_.size()) rehash(table_.size() * 2);
    return static_cast<std::uint32_t>(records_.size() - 1);
}

void TagLinks::rehash(std::size_t size) {
    table_.assign(size, 0);
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        for (std::size_t at = records_[i].hash & (size - 1);; at = (at + 1) & (size - 1)) {
            if (table_[at] == 0) {
                table_[at] = i + 1;
                break;
            }
        }
    }
}

DbResult<void> TagLinks::read(Database& db) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;  // record, tag; engine order
    std::string replaced_video_id, replaced_tag_id;
    auto walked = db.for_each_row(video_listing_statements().tag_links, [&](const Statement& row) -> DbResult<void> {
        // Every column on every row, of the class it must have.
        auto video_id = display_text(row, 0, replaced_video_id);
        if (!video_id) return std::unexpected(video_id.error());
        auto tag_id = display_text(row, 1, replaced_tag_id);
        if (!tag_id) return std::unexpected(tag_id.error());
        for (int column : {2, 3}) {
            if (auto text = row.text_bytes(column); !text) return std::unexpected(text.error());
        }
        if (!row.is_null(4)) {
            if (auto text = row.text_bytes(4); !text) return std::unexpected(text.error());
        }
        auto known = tag_index_.find(*tag_id);
        if (known == tag_index_.end()) {
            auto tag = read_tag(row, 1);
            if (!tag) return std::unexpected(tag.error());
            JsonWriter json;
            write_json(json, *tag);
            known = tag_index_.emplace(tag->id, static_cast<std::uint32_t>(tag_json_.size())).first;
            tag_json_.push_back(std::move(json).str());
        }
        links.emplace_back(record_of(*video_id), known->second);
        json_bytes_ += tag_json_[known->second].size() + 1;
        return {};
    });
    if (!walked) return walked;
    // Group by record, keeping the engine's order within each.
    for (const auto& [record, tag] : links) ++records_[record].count;
    std::uint32_t next = 0;
    for (auto& record : records_) {
        record.first = next;
        next += record.count;
        record.count = 0;
    }
    link_tags_.resize(links.size());
    for (const auto& [record, tag] : links) {
        Record& owner = records_[record];
        link_tags_[owner.first + owner.count++] = tag;
    }
    return {};
}

namespace {

// The listing as JSON records: each record's object whole, its tags' objects
// written once and repeated.
class RecordsListing {
public:
    RecordsListing(std::size_t videos, const TagLinks& links) : links_(links) {
        out_.reserve(videos * kReservedPerVideo + links.json_bytes());
        out_.begin_array();
    }
    void add(const Video& video, std::span<const std::uint32_t> carried) {
        out_.prefault(kReservedPerVideo);
        write_json(out_, video, [&](JsonWriter& tags) {
            for (const std::uint32_t tag : carried) tags.raw(links_.tag_json(tag));
        });
    }
    std::string finish() && { return std::move(out_.end_array()).str(); }

private:
    const TagLinks& links_;
    JsonWriter out_;
};

// A column of numbers, kept both as written and as runs of equal values;
// the shorter form goes out.
class RunsColumn {
public:
    RunsColumn() {
        plain_.begin_array();
        runs_.begin_array();
    }

    template <class T>
    void add(const T& value) {
        const std::size_t before = plain_.str().size();
        plain_.value(value);
        std::string_view text(plain_.str());
        text.remove_prefix(before);
        if (text.starts_with(',')) text.remove_prefix(1);
        if (run_ > 0 && text == last_) {
            ++run_;
            return;
        }
        end_run();
        last_.assign(text);
        run_ = 1;
    }

    std::string finish() && {
        end_run();
        std::string plain = std::move(plain_.end_array()).str();
        std::string runs = std::move(runs_.end_array()).str();
        constexpr std::string_view kOpen = "{\"runs\":";
        if (kOpen.size() + runs.size() + 1 >= plain.size()) return plain;
        return std::string(kOpen) + runs + "}";
    }

private:
    void end_run() {
        if (run_ == 0) return;
        runs_.raw(last_);
        runs_.value(static_cast<std::uint64_t>(run_));
    }

    JsonWriter plain_;
    JsonWriter runs_;
    std::string last_;  // the current run's value as written
    std::size_t run_ = 0;
};

// The listing in columns, for the page to decode into the same records: one
// JSON array holding the count, a table of shared texts, the tags carried,
// then each field's columns in the order of the field table, each as its
// `Carry` says, in record order. A field's values are written exactly as its
// records' JSON writes them, so they read back the same. Texts few records
// differ in (folders, resolutions, media types, artists, albums) are written
// once; a column of numbers that mostly repeat goes out as its runs,
// {"runs":[value,count,...]}, when that is shorter: most of a large
// library's flags, positions and ratings are equal, and every byte of the
// answer costs time crossing to the page.
class ColumnsListing {
public:
    ColumnsListing(std::size_t, const TagLinks& links) : links_(links) {
        for (JsonWriter& column : columns_) column.begin_array();
    }

    void add(const Video& video, std::span<const std::uint32_t> carried) {
        ++count_;
        for_each_video_field([&](auto at) { add_field<at>(video, carried); });
    }

    std::string finish() && {
        JsonWriter out;  // the header (compact_header), then the fields' columns
        out.begin_array().value(static_cast<std::uint64_t>(count_)).raw(texts_.end_array().str());
        out.raw(tags_.end_array().str());
        for (std::size_t at = 0; at < columns_.size(); ++at) {
            if (auto& numbers = number_columns_[at]) out.raw(std::move(*numbers).finish());
            else out.raw(columns_[at].end_array().str());
        }
        return std::move(out.end_array()).str();
    }

private:
    static constexpr std::size_t kColumns = compact_column(video_field_count);

    template <std::size_t Field>
    void add_field(const Video& video, std::span<const std::uint32_t> carried) {
        constexpr auto& field = video_field<Field>;
        constexpr std::size_t at = compact_column(Field);
        const auto& value = video.*field.member;
        if constexpr (field.carry == Carry::plain) columns_[at].value(value);
        else if constexpr (field.carry == Carry::number) numbers(at).add(value);
        else if constexpr (field.carry == Carry::shared) numbers(at).add(shared_position(value));
        else if constexpr (field.carry == Carry::flag) numbers(at).add(std::int64_t{value});
        else if constexpr (field.carry == Carry::path) columns_[at + 1].value(add_folder(at, value));
        else if constexpr (field.carry == Carry::thumbnail) add_thumbnail(at, value, video.id);
        else if constexpr (field.carry == Carry::tags) add_tags(at, carried);
    }

    RunsColumn& numbers(std::size_t at) {
        auto& numbers = number_columns_[at];
        if (!numbers) numbers.emplace();
        return *numbers;
    }

    // Writes the folder; gives the rest for the next column.
    std::string_view add_folder(std::size_t at, std::string_view path) {
        const std::size_t cut = path.rfind('/') + 1;  // 0 when there is no "/"
        numbers(at).add(shared(path.substr(0, cut)));
        return path.substr(cut);
    }

    // A record's own thumbnail is named by its id: that name is the shared
    // text that follows the id (".webp"), written as its position.
    void add_thumbnail(std::size_t at, std::string_view path, std::string_view id) {
        const std::string_view name = add_folder(at, path);
        if (name.starts_with(id)) columns_[at + 1].value(shared(name.substr(id.size())));
        else columns_[at + 1].value(name);
    }

    void add_tags(std::size_t at, std::span<const std::uint32_t> carried) {
        numbers(at).add(static_cast<std::uint64_t>(carried.size()));
        for (const std::uint32_t tag : carried) columns_[at + 1].value(tag_position(tag));
    }

    std::int64_t shared(std::string_view text) {
        auto [entry, added] = text_positions_.try_emplace(std::string(text), text_positions_.size());
        if (added) texts_.value(text);
        return static_cast<std::int64_t>(entry->second);
    }
    std::int64_t shared_position(const std::string& text) { return shared(text); }
    std::int64_t shared_position(const std::optional<std::string>& text) { return text ? shared(*text) : -1; }

    std::uint32_t tag_position(std::uint32_t tag) {
        auto [entry, added] = tag_positions_.try_emplace(tag, static_cast<std::uint32_t>(tag_positions_.size()));
        if (added) tags_.raw(links_.tag_json(tag));
        return entry->second;
    }

    const TagLinks& links_;
    std::size_t count_ = 0;
    std::unordered_map<std::string, std::size_t> text_positions_;
    std::unordered_map<std::uint32_t, std::uint32_t> tag_positions_;
    JsonWriter texts_ = std::move(JsonWriter().begin_array());
    JsonWriter tags_ = std::move(JsonWriter().begin_array());
    std::array<JsonWriter, kColumns> columns_;
    // The columns of numbers; their place in `columns_` stays unused.
    std::array<std::optional<RunsColumn>, kColumns> number_columns_;
};

struct BuiltListing {
    std::string text;
    std::size_t count;
};

// The whole library in `Form`, read with two statements.
template <class Form>
DbResult<BuiltListing> build_listing(Database& db) {
    // The links come first so that each record is written once, whole, as
    // it is read; a failure of either statement discards everything.
    const auto count = db.query_row("SELECT COUNT(*) FROM videos", [](const Statement& row) { return row.int64(0); });
    const auto videos = static_cast<std::size_t>(std::max<std::int64_t>(count.value_or(0), 0));
    TagLinks links(videos);
    const std::string& list_videos = video_listing_statements().records;
    if (auto tagged = links.read(db); !tagged) {
        // The listing's own failure is the one to answer when both fail.
        if (auto listed = db.for_each_row(list_videos,
                                          [](const Statement& row) -> DbResult<void> {
                                              auto video = read_video(row);
                                              if (!video) return std::unexpected(video.error());
                                              return {};
                                          });
            !listed)
            return std::unexpected(listed.error());
        return std::unexpected(tagged.error());
    }

    Form out(videos, links);
    std::size_t listed_count = 0;
    Video video;  // one record, refilled row by row
    auto listed = db.for_each_row(list_videos, [&](const Statement& row) -> DbResult<void> {
        if (auto read = read_video_into(row, video); !read) return read;
        out.add(video, links.tags_of(video.id));
        ++listed_count;
        return {};
    });
    if (!listed) return std::unexpected(listed.error());
    return BuiltListing{std::move(out).finish(), listed_count};
}

// The kept listing in `form` when nothing was written since it was built,
// else a new one, kept in its place. Called with the library lock held.
DbResult<const std::string*> current_listing(Database& db, std::optional<CachedListing>& kept, AnswerForm form) {
    const auto stamp = db.write_stamp();
    if (!stamp || !kept || kept->stamp != *stamp) kept.reset();  // never answered again; its memory is free
    const bool columns = form == AnswerForm::columns;
    if (kept) {
        const std::string& text = columns ? kept->columns : kept->records;
        if (!text.empty()) return &text;
    }
    auto built = columns ? build_listing<ColumnsListing>(db) : build_listing<RecordsListing>(db);
    if (!built) return std::unexpected(built.error());
    // Without a stamp, one that no later stamp equals: the listing is answered once.
    if (!kept) kept = CachedListing{stamp.value_or(WriteStamp{-1, -1}), {}, {}, built->count};
    std::string& text = columns ? kept->columns : kept->records;
    text = std::move(built->text);
    return &text;
}

}  // namespace

DbResult<JsonText> get_videos(AnswerForm form, ProgramState& state, AppHost& host) {
    auto db = state.db.lock();
    auto listing = current_listing(*db, state.listing, form);
    if (!listing) return std::unexpected(listing.error());
    host.log().out(fmt::format("Backend: Found {} videos in database", state.listing->count));
    return JsonText{**listing};
}

void prepare_video_listing(ProgramState& state) {
    auto db = state.db.lock();
    (void)current_listing(*db, state.listing, AnswerForm::columns);
}

}  // namespace rk
