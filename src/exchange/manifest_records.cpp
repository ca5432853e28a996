/*
 * Turns keys, scalars and container openings into filled records. DocumentFrame opens a record
 * frame for the whole document; that frame stores scalars straight into the record and opens a
 * list frame for a list member, which in turn opens a record frame for each row. A record frame
 * only borrows the record it fills, and a row's buffer belongs to the list frame, so a list frame
 * must outlive the row frames it opens.
 */
#include "exchange/manifest_records.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <type_traits>

#include "exchange/record_fields.hpp"

namespace rk::manifest {

namespace {

template <class Row>
class ListFrame;

template <class R>
class RecordFrame final : public Frame {
public:
    RecordFrame(R& record, bool array_form, ManifestRows& rows)
        : record_(record), array_form_(array_form), rows_(rows) {}

    std::optional<std::string> key(const std::string& name) override {
        // A key outside the table leaves the slot at -1, so its value is dropped and its
        // repetition is not refused. In the object form this must run before scalar() or open(),
        // which take their slot from here.
        slot_ = field_index<R>(name);
        if (slot_ < 0) return std::nullopt;
        // Each field has one bit of 32, so a table may not grow past 32 fields; VideoRow, the
        // longest, uses 14.
        const auto bit = std::uint32_t{1} << slot_;
        if (seen_ & bit) return fmt::format("duplicate field `{}`", name);
        seen_ |= bit;
        return std::nullopt;
    }

    bool full() const override { return array_form_ && count_ == field_count<R>; }

    std::optional<std::string> scalar(Scalar& value) override {
        const int slot = next_slot();
        if (slot < 0) return std::nullopt;
        return with_field<R>(static_cast<std::size_t>(slot), [&](const auto& f) -> std::optional<std::string> {
            using T = typename std::remove_cvref_t<decltype(f)>::type;
            // A list field can only be filled through open(), so even a null is refused here.
            if constexpr (is_list<T>::value) {
                return wrong_kind(value, "a sequence");
            } else {
                auto taken = FieldValue<T>::take(value);
                if (!taken) return std::move(taken.error());
                record_.*(f.member) = std::move(*taken);
                return std::nullopt;
            }
        });
    }

    std::expected<std::unique_ptr<Frame>, std::string> open(bool array) override {
        const int slot = next_slot();
        if (slot < 0) return nullptr;
        using Opened = std::expected<std::unique_ptr<Frame>, std::string>;
        return with_field<R>(static_cast<std::size_t>(slot), [&](const auto& f) -> Opened {
            using T = typename std::remove_cvref_t<decltype(f)>::type;
            if constexpr (is_list<T>::value) {
                if (!array) return std::unexpected(wrong_container(false, "a sequence"));
                return std::make_unique<ListFrame<typename T::value_type>>(rows_);
            } else {
                return std::unexpected(wrong_container(array, FieldValue<T>::expected));
            }
        });
    }

    std::optional<std::string> close() override {
        std::optional<std::string> refusal;
        std::size_t index = 0;
        for_each_field<R>([&](const auto& f) {
            // An array fills the fields from the front, so only defaulted fields at the end may be
            // left out: a VideoRow of 12 values passes, while 11 values give "invalid length 11,
            // expected struct VideoRow with 14 elements". In the object form an absent optional
            // field passes too.
            const bool present = array_form_ ? index < count_ : (seen_ >> index) & 1;
            ++index;
            // The walk cannot stop early, so the first refusal is kept and later fields are passed
            // over.
            if (refusal || present) return;
            if (array_form_ && f.key_class != KeyClass::defaulted)
                refusal = fmt::format("invalid length {}, expected {}", count_, struct_length_text<R>());
            else if (!array_form_ && f.key_class == KeyClass::required)
                refusal = fmt::format("missing field `{}`", f.key);
        });
        return refusal;
    }

private:
    int next_slot() { return array_form_ ? static_cast<int>(count_++) : slot_; }

    R& record_;
    const bool array_form_;
    ManifestRows& rows_;      // where the rows of R's lists go
    int slot_ = -1;           // object form: the field of the last key, -1 for a key not ours
    std::uint32_t seen_ = 0;  // object form: keys met
    std::size_t count_ = 0;   // array form: values met
};

// Reads a list's rows one by one into the same buffer (so its strings keep
// their memory) and hands each to the consumer when it is whole.
template <class Row>
class ListFrame final : public Frame {
public:
    explicit ListFrame(ManifestRows& rows) : rows_(rows) {}

    std::optional<std::string> scalar(Scalar& value) override { return wrong_kind(value, struct_text<Row>()); }

    std::expected<std::unique_ptr<Frame>, std::string> open(bool array) override {
        // The buffer still holds the previous row, or what the consumer left of it. Without this
        // reset, a row lacking an optional or defaulted key would show the value of the row
        // before. clear() rather than a new string keeps the allocation.
        for_each_field<Row>([&](const auto& f) {
            using T = typename std::remove_cvref_t<decltype(f)>::type;
            if constexpr (std::is_same_v<T, std::string>) (row_.*(f.member)).clear();
            else row_.*(f.member) = T{};
        });
        return std::make_unique<RecordFrame<Row>>(row_, array, rows_);
    }

    std::optional<std::string> child_done() override { return rows_.take(row_); }

private:
    ManifestRows& rows_;
    Row row_;
};

}  // namespace

std::optional<std::string> DocumentFrame::scalar(Scalar& value) {
    return wrong_kind(value, struct_text<LibraryExport>());
}

std::expected<std::unique_ptr<Frame>, std::string> DocumentFrame::open(bool array) {
    return std::make_unique<RecordFrame<LibraryExport>>(document_, array, rows_);
}

}  // namespace rk::manifest
