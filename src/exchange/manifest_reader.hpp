#pragma once
// Reads the manifest as a stream: the bytes are checked (UTF-8, size) and
// parsed as they arrive, so neither the text nor a hostile entry is ever
// held whole.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "exchange/manifest.hpp"

namespace rk {

// Where the manifest's bytes come from: an archive entry, or text in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills `buffer` with up to `size` bytes; 0 at the end. The error is the
    // reader's message.
    virtual std::expected<std::size_t, std::string> read(char* buffer, std::size_t size) = 0;
};

inline constexpr std::string_view kNotUtf8Message = "stream did not contain valid UTF-8";

struct ManifestFailure {
    // `reading`: the bytes could not be read, were not UTF-8 or were too
    // many; `parsing`: they are not a manifest ("... at line L column C");
    // `rows`: the row consumer refused a row.
    enum class Stage { reading, parsing, rows } stage;
    std::string message;
};

// Takes the rows of the manifest's lists one at a time, as they are read, so
// that a large manifest is never held whole. A row is lent: the consumer may
// move from it. A refusal stops the reading.
class ManifestRows {
public:
    virtual ~ManifestRows() = default;
    virtual std::optional<std::string> take(VideoRow&) { return std::nullopt; }
    virtual std::optional<std::string> take(TagRow&) { return std::nullopt; }
    virtual std::optional<std::string> take(VideoTagPair&) { return std::nullopt; }
    virtual std::optional<std::string> take(PlaylistRow&) { return std::nullopt; }
    virtual std::optional<std::string> take(PlaylistVideoRow&) { return std::nullopt; }
    virtual std::optional<std::string> take(FolderThumbRow&) { return std::nullopt; }
    virtual std::optional<std::string> take(BookmarkRow&) { return std::nullopt; }
};

// Reads the document: its lists' rows go to `rows`, its other members into
// the answer (whose lists stay empty). Every byte of `source` is read, also
// after a parse fault, so that a read failure, bytes that are not UTF-8 or
// more than `size_limit` bytes are reported before any parse fault.
std::expected<LibraryExport, ManifestFailure> read_manifest(ByteSource& source, std::uint64_t size_limit,
                                                            ManifestRows& rows);

}  // namespace rk
