#pragma once
// The manifest's fault finder: where the parser stops at a token it cannot
// take, these walk the grammar over the bytes from that token on to find the
// fault and word it, with the offset where reading stopped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/manifest_input.hpp"

namespace rk::manifest {

struct Fault {
    std::string message;
    std::size_t index;    // reading stopped after this many bytes
    bool in_text = true;  // false: the row consumer refused
};

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Finds and words the fault of a malformed token, looking at the bytes from
// the token's first one.
class FaultFinder {
public:
    explicit FaultFinder(ManifestInput& input) : in_(input) {}

    std::size_t skip_white_space(std::size_t at) {
        while (is_white_space(in_.byte_at(at))) ++at;
        return at;
    }
    // Where a fault at the end of the input stands.
    std::size_t end_of_input(std::size_t at);

    Fault value(std::size_t at);
    Fault string(std::size_t at);
    Fault literal(std::size_t at, std::string_view word);
    Fault number(std::size_t at);

private:
    std::optional<Fault> hex_escape(std::size_t& i, std::uint32_t& unit);

    ManifestInput& in_;
};

}  // namespace rk::manifest
