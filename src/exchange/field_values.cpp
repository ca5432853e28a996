/*
 * Words the refusals of manifest values by turning a Scalar back into JSON for the shared helpers
 * to describe. Containers have no Scalar, so wrong_container() gets a flag and names them itself.
 */
#include "exchange/field_values.hpp"

#include <fmt/format.h>

#include "core/json_refusals.hpp"

namespace rk::manifest {

namespace {

// Reads only the member that `kind` selects. For a string, `text` must be set and not yet moved
// from, or the message would quote the wrong value.
Json as_json(const Scalar& s) {
    switch (s.kind) {
        case Scalar::Kind::null:
            return nullptr;
        case Scalar::Kind::boolean:
            return s.boolean;
        case Scalar::Kind::integer:
            return s.integer;
        case Scalar::Kind::unsigned_integer:
            return s.unsigned_integer;
        case Scalar::Kind::floating:
            return s.floating;
        case Scalar::Kind::string:
            return *s.text;
    }
    return nullptr;
}

}  // namespace

std::string wrong_kind(const Scalar& found, std::string_view what) { return rk::wrong_kind(as_json(found), what); }

std::string wrong_container(bool array, std::string_view what) {
    return fmt::format("invalid type: {}, expected {}", array ? "sequence" : "map", what);
}

std::string out_of_range(const Scalar& found, std::string_view what) {
    return fmt::format("invalid value: {}, expected {}", describe_json_value(as_json(found)), what);
}

}  // namespace rk::manifest
