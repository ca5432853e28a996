#pragma once
// One value of a manifest record or of a record argument, checked against
// the kind of its field: the same acceptance and the same refusal texts for
// the manifest reader and the command arguments.
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace rk::manifest {

// A JSON value that is neither an object nor an array.
struct Scalar {
    enum class Kind { null, boolean, integer, unsigned_integer, floating, string };
    Kind kind = Kind::null;
    bool boolean = false;
    std::int64_t integer = 0;            // negative whole numbers
    std::uint64_t unsigned_integer = 0;  // whole numbers from 0 up
    double floating = 0.0;
    std::string* text = nullptr;  // taken (moved from) when accepted
};

// "invalid type: {found}, expected {what}"; "map" and "sequence" for the
// containers.
std::string wrong_kind(const Scalar& found, std::string_view what);
std::string wrong_container(bool array, std::string_view what);

template <class T>
struct FieldValue;

template <>
struct FieldValue<std::string> {
    static constexpr std::string_view expected = "a string";
    static std::expected<std::string, std::string> take(Scalar& s) {
        if (s.kind != Scalar::Kind::string) return std::unexpected(wrong_kind(s, expected));
        return std::move(*s.text);
    }
};

template <>
struct FieldValue<bool> {
    static constexpr std::string_view expected = "a boolean";
    static std::expected<bool, std::string> take(Scalar& s) {
        if (s.kind != Scalar::Kind::boolean) return std::unexpected(wrong_kind(s, expected));
        return s.boolean;
    }
};

template <>
struct FieldValue<double> {
    static constexpr std::string_view expected = "f64";
    static std::expected<double, std::string> take(Scalar& s) {
        switch (s.kind) {
            case Scalar::Kind::integer:
                return static_cast<double>(s.integer);
            case Scalar::Kind::unsigned_integer:
                return static_cast<double>(s.unsigned_integer);
            case Scalar::Kind::floating:
                return s.floating;
            default:
                return std::unexpected(wrong_kind(s, expected));
        }
    }
};

std::string out_of_range(const Scalar& found, std::string_view what);

template <class Int, const char* What>
struct IntegerValue {
    static constexpr std::string_view expected = What;
    static std::expected<Int, std::string> take(Scalar& s) {
        if (s.kind == Scalar::Kind::integer) {
            if (s.integer < static_cast<std::int64_t>(std::numeric_limits<Int>::min()))
                return std::unexpected(out_of_range(s, expected));
            return static_cast<Int>(s.integer);
        }
        if (s.kind == Scalar::Kind::unsigned_integer) {
            if (s.unsigned_integer > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
                return std::unexpected(out_of_range(s, expected));
            return static_cast<Int>(s.unsigned_integer);
        }
        return std::unexpected(wrong_kind(s, expected));
    }
};

inline constexpr char kI64[] = "i64";
inline constexpr char kI32[] = "i32";
inline constexpr char kU32[] = "u32";
template <>
struct FieldValue<std::int64_t> : IntegerValue<std::int64_t, kI64> {};
template <>
struct FieldValue<std::int32_t> : IntegerValue<std::int32_t, kI32> {};
template <>
struct FieldValue<std::uint32_t> : IntegerValue<std::uint32_t, kU32> {};

// Null is none; anything else is read as T.
template <class T>
struct FieldValue<std::optional<T>> {
    static constexpr std::string_view expected = FieldValue<T>::expected;
    static std::expected<std::optional<T>, std::string> take(Scalar& s) {
        if (s.kind == Scalar::Kind::null) return std::optional<T>{};
        auto value = FieldValue<T>::take(s);
        if (!value) return std::unexpected(std::move(value.error()));
        return std::optional<T>{std::move(*value)};
    }
};

}  // namespace rk::manifest
