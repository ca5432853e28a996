#include "exchange/manifest_faults.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rk::manifest {

std::size_t FaultFinder::end_of_input(std::size_t at) {
    while (in_.byte_at(at) >= 0) ++at;
    return at;
}

Fault FaultFinder::value(std::size_t at) {
    const int c = in_.byte_at(at);
    if (c < 0) return {"EOF while parsing a value", at};
    if (c == '"') return string(at);
    if (c == 't' || c == 'f' || c == 'n') return literal(at, c == 't' ? "true" : c == 'f' ? "false" : "null");
    if (c == '-' || is_digit(c)) return number(at);
    return {"expected value", at + 1};
}

Fault FaultFinder::string(std::size_t at) {
    std::size_t i = at + 1;
    for (;;) {
        const int c = in_.byte_at(i);
        if (c < 0) return {"EOF while parsing a string", i};
        if (c == '"') return {"expected value", at + 1};  // a whole string: not where the fault lies
        if (c < 0x20) return {"control character (\\u0000-\\u001F) found while parsing a string", i + 1};
        ++i;
        if (c != '\\') continue;
        const int escape = in_.byte_at(i);
        if (escape < 0) return {"EOF while parsing a string", i};
        ++i;
        if (std::string_view("\"\\/bfnrt").find(static_cast<char>(escape)) != std::string_view::npos) continue;
        if (escape != 'u') return {"invalid escape", i};
        std::uint32_t unit = 0;
        if (auto fault = hex_escape(i, unit)) return *fault;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return {"lone leading surrogate in hex escape", i};
        if (unit < 0xD800 || unit > 0xDBFF) continue;
        for (char expected : {'\\', 'u'}) {
            const int next = in_.byte_at(i);
            if (next < 0) return {"EOF while parsing a string", i};
            ++i;
            if (next != expected) return {"unexpected end of hex escape", i};
        }
        if (auto fault = hex_escape(i, unit)) return *fault;
        if (unit < 0xDC00 || unit > 0xDFFF) return {"lone leading surrogate in hex escape", i};
    }
}

Fault FaultFinder::literal(std::size_t at, std::string_view word) {
    std::size_t i = at + 1;
    // The caller has matched the first byte, so comparing starts at the second: "nulx" at offset
    // 10 fails on the x, with index 14.
    for (char expected : word.substr(1)) {
        const int c = in_.byte_at(i);
        if (c < 0) return {"EOF while parsing a value", i};
        ++i;
        if (c != expected) return {"expected ident", i};
    }
    return {"expected value", at + 1};
}

Fault FaultFinder::number(std::size_t at) {
    std::size_t i = at;
    if (in_.byte_at(i) == '-') ++i;
    const int first = in_.byte_at(i);
    if (first < 0) return {"EOF while parsing a value", i};
    ++i;
    if (first == '0') {
        // No digit may follow a leading zero: "01" at offset 0 gives index 2.
        if (is_digit(in_.byte_at(i))) return {"invalid number", i + 1};
    } else if (is_digit(first)) {
        while (is_digit(in_.byte_at(i))) ++i;
    } else {
        return {"invalid number", i};
    }
    if (in_.byte_at(i) == '.') {
        ++i;
        const int c = in_.byte_at(i);
        if (c < 0) return {"EOF while parsing a value", i};
        if (!is_digit(c)) return {"invalid number", i + 1};
        while (is_digit(in_.byte_at(i))) ++i;
    }
    if (in_.byte_at(i) == 'e' || in_.byte_at(i) == 'E') {
        ++i;
        if (in_.byte_at(i) == '+' || in_.byte_at(i) == '-') ++i;
        const int c = in_.byte_at(i);
        if (c < 0) return {"EOF while parsing a value", i};
        ++i;
        if (!is_digit(c)) return {"invalid number", i};
        while (is_digit(in_.byte_at(i))) ++i;
    }
    std::string text;
    for (std::size_t k = at; k < i; ++k) text.push_back(static_cast<char>(in_.byte_at(k)));
    // The grammar holds by now, but a number too large for a double, such as 1e999, becomes
    // infinity here and is refused.
    if (!std::isfinite(std::strtod(text.c_str(), nullptr))) return {"number out of range", i};
    return {"expected value", at + 1};
}

std::optional<Fault> FaultFinder::hex_escape(std::size_t& i, std::uint32_t& unit) {
    unit = 0;
    bool valid = true;
    for (int k = 0; k < 4; ++k) {
        const int c = in_.byte_at(i + k);
        if (c < 0) return Fault{"EOF while parsing a string", end_of_input(i)};
        const int digit = is_digit(c) ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
        // A bad digit is only noted, so that input ending within the four bytes is reported as the
        // end of the input even after a bad digit.
        if (digit < 0) valid = false;
        unit = unit * 16 + static_cast<std::uint32_t>(std::max(digit, 0));
    }
    i += 4;
    if (!valid) return Fault{"invalid escape", i};
    return std::nullopt;
}

}  // namespace rk::manifest
