#pragma once
// The manifest's record readers: one frame per open record or list, filling
// its record by the key classes of its fields (record_fields.hpp) and wording
// what it refuses; a list hands each row to the consumer once it is whole.
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "exchange/field_values.hpp"
#include "exchange/manifest_reader.hpp"

namespace rk::manifest {

// The reader of one open record or list. Each method answers a refusal text
// or nothing.
class Frame {
public:
    virtual ~Frame() = default;
    virtual std::optional<std::string> key(const std::string&) { return std::nullopt; }
    // An array-form record that has all its values: more is surplus.
    virtual bool full() const { return false; }
    virtual std::optional<std::string> scalar(Scalar& value) = 0;
    // A container opens where this frame's next value stands: the frame that
    // reads it, null to skip it (the value of a key that is not ours), or the
    // refusal.
    virtual std::expected<std::unique_ptr<Frame>, std::string> open(bool array) = 0;
    virtual std::optional<std::string> close() { return std::nullopt; }
    // The container this frame opened has been read whole; a refusal here is
    // the row consumer's, not a fault of the text.
    virtual std::optional<std::string> child_done() { return std::nullopt; }
};

// Where the document itself stands.
class DocumentFrame final : public Frame {
public:
    DocumentFrame(LibraryExport& document, ManifestRows& rows) : document_(document), rows_(rows) {}

    std::optional<std::string> scalar(Scalar& value) override;
    std::expected<std::unique_ptr<Frame>, std::string> open(bool array) override;

private:
    LibraryExport& document_;
    ManifestRows& rows_;
};

}  // namespace rk::manifest
