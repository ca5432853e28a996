#pragma once
// Reads the manifest as a stream: the bytes are checked (UTF-8, size) and
// parsed as they arrive, so neither the text nor a hostile entry is ever
// held whole.
#include <cstddef>
#include <cstdint>
#include <expected>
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
    // many; `parsing`: they are not a manifest ("... at line L column C").
    enum class Stage { reading, parsing } stage;
    std::string message;
};

// Every byte of `source` is read, also after a parse fault, so that a read
// failure, bytes that are not UTF-8 or more than `size_limit` bytes are
// reported before any parse fault.
std::expected<LibraryExport, ManifestFailure> read_manifest(ByteSource& source, std::uint64_t size_limit);

}  // namespace rk
