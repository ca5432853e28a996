#include "library/missing_paths.hpp"

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <unordered_map>

#include "core/bounded_pool.hpp"
#include "core/paths.hpp"
#include "core/records.hpp"
#include "platform/platform.hpp"

namespace rk {

void write_json(JsonWriter& out, const MissingPaths& missing) {
    out.begin_object().key("missing_video_ids").begin_array();
    for (const auto& id : missing.missing_video_ids) out.value(id);
    out.end_array().key("missing_folder_paths").begin_array();
    for (const auto& folder : missing.missing_folder_paths) out.value(folder);
    out.end_array().end_object();
}

namespace {

struct Group {
    std::string folder;
    std::vector<std::pair<std::string, std::string>> records;  // id, path
};

// Which folder exists and, in one that does, which of its files (one byte
// each: the threads fill neighbouring places).
struct GroupFound {
    bool folder = false;
    std::vector<char> files;
};

constexpr unsigned kMostLookupThreads = 8;

// Lookups side by side on the bounded pool: a thread per processor, eight at
// most.
class Lookups {
public:
    Lookups() : threads_(std::min(tool_run_slots(), kMostLookupThreads)), pool_(threads_, threads_) {}

    // Runs `look(at)` for every `at` below `count`, the pool's threads taking
    // the next one in turn; returns once all are done.
    void run(std::size_t count, const std::function<void(std::size_t)>& look) {
        std::atomic<std::size_t> next{0};
        std::vector<std::future<void>> turns;
        for (std::size_t i = 0; i < std::min<std::size_t>(threads_, count); ++i)
            turns.push_back(pool_.submit([&] {
                for (std::size_t at; (at = next.fetch_add(1)) < count;) look(at);
            }));
        // Every turn ends before any failure is raised: they use `next`.
        for (auto& turn : turns) turn.wait();
        for (auto& turn : turns) turn.get();
    }

private:
    const unsigned threads_;
    BoundedPool pool_;
};

// Tests the groups' folders, then the files of those that exist, side by
// side: a library of 100,000 files is a third of a second of lookups on
// one, and the window and the page's next command wait for them. Files are
// shared out in runs rather than by folder, as a library is often one
// large folder.
std::vector<GroupFound> files_found(const std::vector<Group>& groups) {
    Lookups lookups;
    std::vector<GroupFound> found(groups.size());
    lookups.run(groups.size(), [&](std::size_t at) { found[at].folder = platform::path_exists(groups[at].folder); });

    struct Run {
        std::size_t group, from, to;
    };
    constexpr std::size_t kRun = 512;
    std::vector<Run> runs;
    for (std::size_t at = 0; at < groups.size(); ++at) {
        if (!found[at].folder) continue;
        const std::size_t size = groups[at].records.size();
        found[at].files.assign(size, 0);
        for (std::size_t from = 0; from < size; from += kRun) runs.push_back({at, from, std::min(size, from + kRun)});
    }
    lookups.run(runs.size(), [&](std::size_t at) {
        const Run& run = runs[at];
        const Group& group = groups[run.group];
        // Held per run, not per folder: a library of many folders would run out of descriptors.
        const platform::HeldFolder folder(group.folder);
        auto& files = found[run.group].files;
        for (std::size_t record = run.from; record < run.to; ++record)
            files[record] = folder.holds(group.records[record].second) ? 1 : 0;
    });
    return found;
}

}  // namespace

DbResult<MissingPaths> check_missing_paths(ProgramState& state) {
    auto db = state.db.lock();

    // Records grouped by folder, folders in order of first appearance.
    std::vector<Group> groups;
    {
        auto stmt = db->prepare("SELECT id, video_url FROM videos");
        if (!stmt) return std::unexpected(stmt.error());
        std::unordered_map<std::string, std::size_t> group_of;
        std::string replaced_id, replaced_path;
        for (;;) {
            auto row = stmt->step();
            if (!row || !*row) break;  // a failed step ends the reading; what was read is tested
            // Read as the listing shows them: a path that is not UTF-8 names
            // no file the page can reach, and is reported missing.
            auto id = display_text(*stmt, 0, replaced_id);
            auto path = display_text(*stmt, 1, replaced_path);
            if (!id || !path) continue;
            std::string folder = folder_of_file(*path);
            if (folder.empty()) continue;  // a path without a folder is never reported
            auto [it, added] = group_of.try_emplace(folder, groups.size());
            if (added) groups.push_back(Group{std::move(folder), {}});
            groups[it->second].records.emplace_back(std::string(*id), std::string(*path));
        }
    }

    const auto found = files_found(groups);
    MissingPaths missing;
    for (std::size_t at = 0; at < groups.size(); ++at) {
        Group& group = groups[at];
        if (!found[at].folder) missing.missing_folder_paths.push_back(std::move(group.folder));
        for (std::size_t record = 0; record < group.records.size(); ++record)
            if (!found[at].folder || !found[at].files[record])
                missing.missing_video_ids.push_back(std::move(group.records[record].first));
    }
    return missing;
}

}  // namespace rk
