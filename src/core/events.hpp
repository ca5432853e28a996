#pragma once
// Every event the core and the shell send to the page, each declared once
// here with its payload keys. The page mirrors each with a typed on…
// function (ui/src/lib/commands.ts), checked against `rk-invoke --list`.
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "core/app_host.hpp"
#include "core/json_writer.hpp"
#include "core/key.hpp"

namespace rk {

// An event whose payload is the object {Keys[0]: values[0], ...}.
template <Key Name, Key... Keys>
struct Event {
    static constexpr std::string_view name = Name.view();
    static constexpr std::array<std::string_view, sizeof...(Keys)> keys{Keys.view()...};

    // Any thread; the values in the order of the keys.
    template <class... Values>
    requires(sizeof...(Values) == sizeof...(Keys)) static void emit(AppHost& host, const Values&... values) {
        JsonWriter out;
        out.begin_object();
        ((out.key(Keys.view()), write_value(out, values)), ...);
        out.end_object();
        host.emit(name, std::move(out).str());
    }
};

// Where a drag is over the window, in physical pixels.
struct DropPosition {
    int x = 0;
    int y = 0;
};
void write_json(JsonWriter& out, const DropPosition& position);

// Registration: current counts from 1; file is the name without extension;
// stage "scanning", "adding" or "thumbnail".
using ScanProgressEvent = Event<"scan-progress", "current", "total", "file", "stage">;
// A bulk thumbnail regeneration settled one record, in the order asked: the
// thumbnail's path text, or the message its one-record command would reject
// with (the other key null).
using ThumbnailRegeneratedEvent = Event<"thumbnail-regenerated", "videoId", "path", "error">;
// Files dragged from outside the app: entering (once their paths are known),
// moving over, leaving, and dropped.
using DropEnterEvent = Event<"drop-enter", "paths", "position">;
using DropOverEvent = Event<"drop-over", "position">;
using DropLeaveEvent = Event<"drop-leave">;
using DropEvent = Event<"drop", "paths", "position">;

struct EventRow {
    std::string_view name;
    std::span<const std::string_view> keys;
};

// Every event above.
std::span<const EventRow> event_table();

}  // namespace rk
