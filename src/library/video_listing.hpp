#pragma once
// The library listing: every record with its tags, as one JSON answer
// written while the rows are read.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/app_host.hpp"
#include "core/database.hpp"
#include "core/json_writer.hpp"
#include "core/program_state.hpp"
#include "core/records.hpp"

namespace rk {

// The whole library as a JSON array of `Video`, newest first, written as it
// is read: 100,000 records are never held as records at once. In the columns
// form the same records in the page's compact columns. Each form's text is
// kept and answered again until the library is written. Each call tells the
// console how many records there are.
DbResult<JsonText> get_videos(AnswerForm form, ProgramState& state, AppHost& host);

// Builds the listing in the page's form ahead of its first call, so that the
// call finds it ready; does nothing when the kept one is still current.
void prepare_video_listing(ProgramState& state);

// The statements the listing runs.
struct ListingStatements {
    std::string records;    // every record, newest first
    std::string tag_links;  // every tag link
};
const ListingStatements& video_listing_statements();

// Every tag link of the library: each tag once, and per record the tags it
// carries in the order the engine gives. Flat, for 300,000 links: record ids
// in one arena behind an open-addressing table, links grouped by record
// once all are read.
class TagLinks {
public:
    explicit TagLinks(std::size_t expected_videos);

    // Reads every link, every column strictly; a failure leaves the table
    // unusable.
    DbResult<void> read(Database& db);

    // The tags of a record, as positions for tag_json().
    std::span<const std::uint32_t> tags_of(std::string_view video_id) const;
    // A tag's JSON object, written once for every record that carries it.
    const std::string& tag_json(std::uint32_t tag) const { return tag_json_[tag]; }
    // The bytes all links add to the listing.
    std::size_t json_bytes() const { return json_bytes_; }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Record {
        std::size_t hash;
        std::uint32_t id_offset, id_length;
        std::uint32_t first = 0, count = 0;
    };

    std::string_view id_of(const Record& record) const { return {ids_.data() + record.id_offset, record.id_length}; }
    const std::uint32_t* find(std::string_view video_id, std::size_t hash) const;
    std::uint32_t record_of(std::string_view video_id);
    void rehash(std::size_t size);

    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> tag_index_;
    std::vector<std::string> tag_json_;
    std::string ids_;
    std::vector<Record> records_;
    std::vector<std::uint32_t> table_;  // record position + 1; 0 is empty
    std::vector<std::uint32_t> link_tags_;
    std::size_t json_bytes_ = 0;
};

}  // namespace rk
