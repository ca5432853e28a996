#include "media/media_request.hpp"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace rk::media {

namespace {

struct Extension {
    std::string_view extension;
    std::string_view media_type;
};

constexpr Extension kMediaTypes[] = {
    {"mp4", "video/mp4"},       {"m4v", "video/mp4"},       {"webm", "video/webm"},    {"mkv", "video/x-matroska"},
    {"mov", "video/quicktime"}, {"avi", "video/x-msvideo"}, {"wmv", "video/x-ms-wmv"}, {"flv", "video/x-flv"},
    {"ts", "video/mp2t"},       {"mp3", "audio/mpeg"},      {"wav", "audio/wav"},      {"ogg", "audio/ogg"},
    {"m4a", "audio/mp4"},       {"aac", "audio/aac"},       {"flac", "audio/flac"},    {"opus", "audio/opus"},
    {"wma", "audio/x-ms-wma"},  {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},    {"png", "image/png"},
    {"webp", "image/webp"},
};

// Module scripts are refused unless served as JavaScript, and WebAssembly
// streaming compilation needs its own type.
constexpr Extension kPageFileTypes[] = {
    {"html", "text/html; charset=utf-8"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"wasm", "application/wasm"},
    {"json", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"webp", "image/webp"},
    {"jpg", "image/jpeg"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
    {"txt", "text/plain; charset=utf-8"},
};

constexpr std::string_view kOctetStream = "application/octet-stream";

// The text after the last "." of the last path component; none for a name
// without a dot or whose only dot leads it.
std::string lower_extension(std::string_view path) {
    const auto name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string extension(name.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension;
}

template <std::size_t N>
std::string_view lookup_type(const Extension (&table)[N], std::string_view path) {
    const std::string extension = lower_extension(path);
    for (const auto& row : table)
        if (row.extension == extension) return row.media_type;
    return kOctetStream;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b,
                              [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

const std::string* find_header(const Headers& headers, std::string_view name) {
    for (const auto& [key, value] : headers)
        if (equals_ignoring_case(key, name)) return &value;
    return nullptr;
}

std::size_t count_headers(const Headers& headers, std::string_view name) {
    return static_cast<std::size_t>(std::ranges::count_if(
        headers, [name](const auto& header) { return equals_ignoring_case(header.first, name); }));
}

// Compares in time independent of where the first difference lies.
bool same_secret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// An optional "+", then decimal digits only. A number beyond 64 bits lies
// past the end of any file, so it reads as the largest there is.
std::optional<std::uint64_t> parse_position(std::string_view piece) {
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (end != piece.data() + piece.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) return std::numeric_limits<std::uint64_t>::max();
    if (error != std::errc{}) return std::nullopt;
    return value;
}

bool printable_ascii(std::string_view value) {
    return std::ranges::all_of(value, [](unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

std::vector<std::string_view> split_at_dashes(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (std::size_t dash; (dash = text.find('-', from)) != std::string_view::npos; from = dash + 1)
        pieces.push_back(text.substr(from, dash - from));
    pieces.push_back(text.substr(from));
    return pieces;
}

std::string without_unit_markers(std::string_view value) {
    constexpr std::string_view marker = "bytes=";
    std::string text(value);
    for (std::size_t at; (at = text.find(marker)) != std::string::npos;) text.erase(at, marker.size());
    return text;
}

struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

// The bytes a Range value asks of a file of `size` bytes, or nothing when it
// holds none of them. Values are read leniently, as the web view's media
// stack and older page code send them: the unit is not checked, a start that
// does not parse counts as 0 and an end that does not parse as the file's end.
std::optional<ByteRange> requested_range(std::string_view value, std::uint64_t size) {
    const std::string text = without_unit_markers(value);
    const auto pieces = split_at_dashes(text);
    const auto first = parse_position(pieces[0]);
    std::optional<std::uint64_t> last;
    if (pieces.size() > 1) last = parse_position(pieces[1]);
    if (size == 0) return std::nullopt;
    if (pieces[0].empty() && last) {  // a suffix: the file's last N bytes
        if (*last == 0) return std::nullopt;
        return ByteRange{size - std::min(*last, size), size - 1};
    }
    const std::uint64_t start = first.value_or(0);
    if (start >= size || (last && *last < start)) return std::nullopt;
    return ByteRange{start, last ? std::min(*last, size - 1) : size - 1};
}

// The absolute path that a target of the form /TOKEN/<encoded path>[?query]
// names, or nothing when the token is not the gate's.
std::optional<std::string> requested_path(std::string_view target, std::string_view token) {
    target = target.substr(0, target.find('?'));
    if (!target.starts_with('/')) return std::nullopt;
    target.remove_prefix(1);
    const auto slash = target.find('/');
    if (slash == std::string_view::npos || !same_secret(target.substr(0, slash), token)) return std::nullopt;
    return percent_decode(target.substr(slash + 1));
}

bool names_a_file(const std::string& path) { return path.starts_with('/') && path.find('\0') == std::string::npos; }

MediaResponse refusal(int status) { return {status, {{"Content-Length", "0"}}, std::nullopt}; }

MediaResponse unsatisfiable(std::uint64_t size) {
    return {416,
            {{"Access-Control-Allow-Origin", "*"},
             {"Accept-Ranges", "bytes"},
             {"Content-Length", "0"},
             {"Content-Range", "bytes */" + std::to_string(size)}},
            std::nullopt};
}

MediaResponse file_answer(const std::string& path, std::uint64_t size, const std::optional<ByteRange>& range,
                          bool head_only) {
    const ByteRange bytes = range.value_or(ByteRange{0, size == 0 ? 0 : size - 1});
    const std::uint64_t length = size == 0 ? 0 : bytes.last - bytes.first + 1;
    MediaResponse response{range ? 206 : 200,
                           {{"Access-Control-Allow-Origin", "*"},
                            {"Accept-Ranges", "bytes"},
                            {"Content-Type", std::string(media_type_of(path))},
                            {"Content-Length", std::to_string(length)}},
                           std::nullopt};
    if (range)
        response.headers.emplace_back("Content-Range", "bytes " + std::to_string(bytes.first) + "-" +
                                                           std::to_string(bytes.last) + "/" + std::to_string(size));
    if (length > 0 && !head_only) response.body = BodySource{path, bytes.first, length};
    return response;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    auto hex_value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

std::string_view media_type_of(std::string_view path) { return lookup_type(kMediaTypes, path); }

std::string_view page_file_media_type(std::string_view path) { return lookup_type(kPageFileTypes, path); }

std::string new_media_token() {
    std::array<unsigned char, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) throw std::runtime_error("the system random source failed");
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token.push_back(hex[byte >> 4]);
        token.push_back(hex[byte & 0x0F]);
    }
    return token;
}

std::optional<MediaResponse> refusal_from_head(const MediaRequest& request, const MediaGate& gate) {
    // Two Host headers make the request ambiguous to any check of one of them.
    if (count_headers(request.headers, "Host") > 1) return refusal(400);
    const std::string* host = find_header(request.headers, "Host");
    if (!request.peer_on_loopback || host == nullptr || *host != gate.host) return refusal(403);
    if (!requested_path(request.target, gate.token)) return refusal(403);
    if (request.method != "GET" && request.method != "HEAD") {
        MediaResponse response = refusal(405);
        response.headers.emplace_back("Allow", "GET, HEAD");
        return response;
    }
    return std::nullopt;
}

MediaResponse respond_to_media_request(const MediaRequest& request, const MediaGate& gate, const FileSizeOf& size_of) {
    if (auto refused = refusal_from_head(request, gate)) return std::move(*refused);
    const auto path = requested_path(request.target, gate.token);
    const bool head_only = request.method == "HEAD";

    // A path that names no readable file answers like an empty one, as the
    // page tells a missing file from an undecodable one by asking the core.
    const std::uint64_t size = names_a_file(*path) ? size_of(*path).value_or(0) : 0;
    const std::string* range_value = find_header(request.headers, "Range");
    if (range_value == nullptr || !printable_ascii(*range_value))
        return file_answer(*path, size, std::nullopt, head_only);
    const auto range = requested_range(*range_value, size);
    if (!range) return unsatisfiable(size);
    return file_answer(*path, size, range, head_only);
}

}  // namespace rk::media
