/*
 * Classifies paths by the last extension of their file name, working on views of the caller's
 * text. Path questions go through file_name_component, which finds the name, and split_name, which
 * cuts it at its last dot; media_type_of_path then lower-cases the extension for the exact table
 * lookup. Results returned as views of a path stay usable only as long as the path's own storage.
 */
#include "scanner/media_kinds.hpp"

#include <algorithm>

#include "core/utf8.hpp"
#include "scanner/text_encoding.hpp"

namespace rk {

namespace {

struct NameParts {
    std::string_view stem;
    std::optional<std::string_view> extension;
};

NameParts split_name(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, std::nullopt};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

std::optional<std::string_view> media_type_for_extension(std::string_view extension) {
    if (std::ranges::find(kVideoExtensions, extension) != kVideoExtensions.end()) return kVideoKind;
    if (std::ranges::find(kAudioExtensions, extension) != kAudioExtensions.end()) return kAudioKind;
    return std::nullopt;
}

std::optional<std::string_view> file_name_component(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0) {
        while (end > 0 && path[end - 1] == '/') --end;
        // An end of 0 is clamped so that end - 1 cannot wrap around.
        const auto slash = path.rfind('/', end == 0 ? 0 : end - 1);
        // In "/." the "." is dropped and the slash stripped, so end is 0 while rfind still finds
        // the slash at 0. Without the end == 0 test, begin would be 1, the length would wrap and
        // "." would come back as the name.
        const std::size_t begin = (slash == std::string_view::npos || end == 0) ? 0 : slash + 1;
        const std::string_view component = path.substr(begin, end - begin);
        if (component == ".") {  // "a/." names "a"
            end = begin;
            continue;
        }
        if (component.empty() || component == "..") return std::nullopt;
        return component;
    }
    return std::nullopt;
}

std::string title_of(std::string_view path) {
    const auto name = file_name_component(path);
    return name ? std::string(split_name(*name).stem) : std::string();
}

std::string file_name_of(std::string_view path) { return std::string(file_name_component(path).value_or(path)); }

std::optional<std::string_view> extension_of(std::string_view path) {
    const auto name = file_name_component(path);
    if (!name) return std::nullopt;
    return split_name(*name).extension;
}

std::optional<std::string_view> media_type_of_path(std::string_view path) {
    const auto extension = extension_of(path);
    // The UTF-8 check comes first, so lower_case is given well-formed text only.
    if (!extension || extension->empty() || !is_valid_utf8(*extension)) return std::nullopt;
    return media_type_for_extension(lower_case(*extension));
}

}  // namespace rk
