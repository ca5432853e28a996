#include "commands/dispatcher.hpp"

#include <fmt/format.h>

#include "core/events.hpp"

namespace rk {

namespace {

const CommandRow* find_command(std::string_view name, bool automation) {
    for (const auto& row : command_table())
        if (row.name == name) return row.automation && !automation ? nullptr : &row;
    return nullptr;
}

void write_name_and_keys(JsonWriter& out, std::string_view name, const auto& keys) {
    out.key("name").value(name).key("keys").begin_array();
    for (const std::string_view key : keys) out.value(key);
    out.end_array();
}

// `"title": [` then one entry a line: the listing is read by people and diffed.
template <class Entries, class Write>
void append_section(std::string& listing, std::string_view title, const Entries& entries, Write write_entry) {
    listing += fmt::format("  \"{}\": [", title);
    const char* separator = "\n    ";
    for (const auto& entry : entries) {
        JsonWriter out;
        out.begin_object();
        write_entry(out, entry);
        out.end_object();
        listing += separator + out.str();
        separator = ",\n    ";
    }
    listing += "\n  ]";
}

}  // namespace

void command_dispatcher(CommandRequest request, ReplyFn reply, ProgramState* state, AppHost& host) {
    const CommandRow* row = find_command(request.name, host.automation() != nullptr);
    if (row == nullptr) return reply({false, "Command " + request.name + " not found"});
    if (row->mode == CommandMode::main) return row->handler(Call{request.args, row->name, state, host, reply});
    // The request moves into the task whole; nothing keeps a handle on it.
    host.run_task([row, args = std::move(request.args), reply = std::move(reply), state, &host] {
        row->handler(Call{args, row->name, state, host, reply});
    });
}

std::string command_listing() {
    std::string listing = "{\n";
    append_section(listing, "commands", command_table(), [](JsonWriter& out, const CommandRow& row) {
        write_name_and_keys(out, row.name, row.keys());
        out.key("mode").value(row.mode == CommandMode::main ? "main" : "task");
        if (row.automation) out.key("automation").value(true);
    });
    listing += ",\n";
    append_section(listing, "events", event_table(), [](JsonWriter& out, const EventRow& event) {
        write_name_and_keys(out, event.name, event.keys);
    });
    listing += "\n}\n";
    return listing;
}

}  // namespace rk
