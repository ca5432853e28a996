/*
 * Collects the declared events into one constant table of names and payload keys, and gives
 * DropPosition its JSON form.
 */
#include "core/events.hpp"

namespace rk {

namespace {

template <class E>
constexpr EventRow row() {
    // The row views static arrays, so nothing is copied.
    return {E::name, E::keys};
}

constexpr EventRow kEvents[] = {
    row<ScanProgressEvent>(), row<ThumbnailRegeneratedEvent>(),
    row<DropEnterEvent>(),    row<DropOverEvent>(),
    row<DropLeaveEvent>(),    row<DropEvent>(),
};

}  // namespace

void write_json(JsonWriter& out, const DropPosition& position) {
    out.begin_object().key("x").value(position.x).key("y").value(position.y).end_object();
}

std::span<const EventRow> event_table() { return kEvents; }

}  // namespace rk
