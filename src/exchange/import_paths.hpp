#pragma once
// The import's path rules: how the archive's paths are rewritten for this
// installation, and how the preview groups them.
#include <string>
#include <string_view>
#include <vector>

#include "exchange/manifest.hpp"

namespace rk {

// The part of a video path that groups the preview's samples: a drive and
// user folder (C:\Users\alice), a drive (D:), /home/bob or /Users/bob, or the
// first folder.
std::string path_root(std::string_view path);

// `path` with the import's rewriting applied: the user's rules one after
// the other, each working on what the one before wrote; then, in one pass,
// the exporting installation's card and thumbnail folders and data folder
// replaced by this one's (only when the manifest names an absolute data
// folder, POSIX or Windows). Plain text replacement, case-sensitive.
class PathRemapper {
public:
    PathRemapper(const std::vector<PathMapping>& mappings, const std::string& source_app_data_dir,
                 const std::string& data_folder);
    std::string operator()(std::string path) const;

private:
    std::string replace_source_folders(const std::string& path) const;

    std::vector<PathMapping> rules_;
    std::vector<PathMapping> source_folders_;  // the more specific first
    bool windows_source_ = false;
};

}  // namespace rk
