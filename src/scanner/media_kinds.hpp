#pragma once
// Media kinds by file extension, and the names a registration takes from a
// path. One table for the core; the page keeps the same two lists.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace rk {

inline constexpr std::string_view kVideoKind = "video";
inline constexpr std::string_view kAudioKind = "audio";

inline constexpr std::array<std::string_view, 24> kVideoExtensions = {
    "mp4", "m4v", "mkv",  "mov",  "webm", "ts",   "avi", "wmv", "flv",  "asf", "vob", "3gp",
    "3g2", "mpg", "mpeg", "divx", "rm",   "rmvb", "dv",  "mts", "m2ts", "ogv", "mxf", "ifo"};
inline constexpr std::array<std::string_view, 15> kAudioExtensions = {
    "mp3", "wav", "flac", "ogg", "opus", "m4a", "aac", "wma", "ape", "ac3", "dts", "amr", "ra", "aiff", "aif"};

// "video", "audio" or none for an extension that is already lower-cased
// (compared exactly: "MP4" has no kind).
std::optional<std::string_view> media_type_for_extension(std::string_view extension);

// Names of a "/"-separated path, by the rules of path components: repeated
// and trailing separators and "." components do not count, and a path whose
// last component is ".." (or the root alone) has no file name.
std::optional<std::string_view> file_name_component(std::string_view path);
// The file name without its last extension ("Trip.2019.mp4" -> "Trip.2019",
// ".mp4" -> ".mp4"); "" without a file name.
std::string title_of(std::string_view path);
// The file name with its extension; the whole path when it has none.
std::string file_name_of(std::string_view path);
// The text after the last dot of the file name: none without a dot or when
// the only dot is the first character; "" for a name ending in a dot.
std::optional<std::string_view> extension_of(std::string_view path);

// The media kind of a path by its extension, lower-cased with the full
// Unicode mapping; an extension that is not UTF-8 counts as empty.
std::optional<std::string_view> media_type_of_path(std::string_view path);

}  // namespace rk
