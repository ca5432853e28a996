#include "commands/dispatcher.hpp"

#include <fmt/format.h>

#include <deque>
#include <mutex>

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

// A main-mode request waiting for its turn.
struct MainRequest {
    const CommandRow* row = nullptr;
    Json args;
    ReplyFn reply;
    ProgramState* state = nullptr;
    AppHost* host = nullptr;
    AnswerForm form = AnswerForm::records;
};

void serve(const MainRequest& request) {
    request.row->handler(
        Call{request.args, request.row->name, request.state, *request.host, request.reply, request.form});
}

// Serves the request here and now unless it would wait for the library lock
// or is work for a worker; false when it has not run.
bool serve_without_waiting(const MainRequest& request) {
    if (request.row->off_window) return false;
    if (!request.row->library || request.state == nullptr) {
        serve(request);
        return true;
    }
    const auto library = request.state->db.try_lock();
    if (!library) return false;
    serve(request);  // its own lock nests inside the one held here
    return true;
}

// Serves the request on a worker, holding the library around it when the row
// needs it, as on the main thread.
void serve_waiting_for_library(const MainRequest& request) {
    if (!request.row->library || request.state == nullptr) return serve(request);
    const auto library = request.state->db.lock();
    serve(request);
}

// The main-mode requests in their order of arrival, served one at a time. A
// request that would wait for the library, or whose row is off the window,
// goes to a worker; the ones behind it wait here until the worker has
// answered it, and serving then goes on from the main thread.
class MainQueue {
public:
    void push(MainRequest request) {
        {
            const std::lock_guard guard(mutex_);
            waiting_.push_back(std::move(request));
            if (serving_) return;
            serving_ = true;
        }
        serve_waiting();
    }

private:
    void serve_waiting() {
        for (;;) {
            MainRequest request;
            {
                const std::lock_guard guard(mutex_);
                if (waiting_.empty()) {
                    serving_ = false;
                    return;
                }
                request = std::move(waiting_.front());
                waiting_.pop_front();
            }
            if (!serve_without_waiting(request)) return hand_to_worker(std::move(request));
        }
    }

    // `serving_` stays set: nothing behind this request runs before it.
    void hand_to_worker(MainRequest request) {
        AppHost& host = *request.host;
        host.run_task([this, request = std::move(request)] {
            serve_waiting_for_library(request);
            request.host->run_on_main_thread([this] { serve_waiting(); });
        });
    }

    std::mutex mutex_;
    std::deque<MainRequest> waiting_;
    bool serving_ = false;
};

MainQueue& main_queue() {
    static MainQueue queue;
    return queue;
}

}  // namespace

void command_dispatcher(CommandRequest request, ReplyFn reply, ProgramState* state, AppHost& host) {
    const CommandRow* row = find_command(request.name, host.automation() != nullptr);
    if (row == nullptr) return reply({false, "Command " + request.name + " not found"});
    if (row->mode == CommandMode::main)
        return main_queue().push({row, std::move(request.args), std::move(reply), state, &host, request.form});
    // The request moves into the task whole; nothing keeps a handle on it.
    host.run_task([row, args = std::move(request.args), reply = std::move(reply), state, &host, form = request.form] {
        row->handler(Call{args, row->name, state, host, reply, form});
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
    append_section(listing, "events", event_table(),
                   [](JsonWriter& out, const EventRow& event) { write_name_and_keys(out, event.name, event.keys); });
    listing += "\n}\n";
    return listing;
}

}  // namespace rk
