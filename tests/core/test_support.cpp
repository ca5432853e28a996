/*
 * Builds the surroundings a core test runs in and reads back what happened there. LibraryFixture
 * opens a program state in its TempDir with the host's console as the log, then passes commands to
 * the dispatcher and turns each reply into text or JSON. Its SQL helpers use the same locked
 * connection as that state. The polling and process helpers are for tests that depend on other
 * threads or processes.
 */
#include "test_support.hpp"

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

namespace rk::test {

bool wait_for_state(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TempDir::TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("rk-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away access to the folder, so the owner's rights come back before the
    // removal. Both calls report through `ec`, because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

bool process_group_is_gone(int pgid) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream stat(it->path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The process name stands in parentheses and may itself contain spaces or ")", so the last
        // ") " ends it. From "12 (a) b) S 1 7" the fields left are "S 1 7": state S, parent 1,
        // group 7.
        const auto after_name = line.rfind(") ");
        if (after_name == std::string::npos) continue;
        std::istringstream fields(line.substr(after_name + 2));
        char state = 0;
        int parent = 0, group = 0;
        if (fields >> state >> parent >> group && group == pgid && state != 'Z') return false;
    }
    return true;
}

void RecordedLog::write(LogStream stream, std::string_view line) {
    const std::lock_guard guard(mutex_);
    std::string& text = stream == LogStream::out ? out_ : err_;
    text.append(line);
    text += '\n';
}

std::string RecordedLog::take(std::string& text) {
    const std::lock_guard guard(mutex_);
    // Reading and emptying happen under one lock, so a line written meanwhile is kept for the next
    // take.
    return std::exchange(text, {});
}

void LibraryFixture::SetUp() {
    auto opened = open_program_state(dir.path(), host.console);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    state = std::move(*opened);
}

std::string LibraryFixture::invoke(const std::string& command, const std::string& args_json) {
    CommandReply answer{false, "<no answer>"};
    // The callback refers to these locals, so the reply must come before the dispatcher returns;
    // RecordingHost runs tasks inline for that.
    int answers = 0;
    command_dispatcher(
        {command, Json::parse(args_json)},
        [&](CommandReply reply) {
            answer = std::move(reply);
            ++answers;
        },
        state.get(), host);
    EXPECT_EQ(answers, 1) << command << " must answer exactly once";
    return (answer.ok ? "OK " : "ERR ") + answer.body;
}

Json LibraryFixture::invoke_ok(const std::string& command, const std::string& args_json) {
    const std::string answer = invoke(command, args_json);
    EXPECT_TRUE(answer.starts_with("OK ")) << command << ": " << answer;
    // EXPECT_TRUE lets the test go on, so an error answer ends here as null JSON instead of being
    // parsed.
    if (!answer.starts_with("OK ")) return nullptr;
    return Json::parse(answer.substr(3));
}

void LibraryFixture::sql(const std::string& statement) {
    auto db = state->db.lock();
    auto done = db->execute_batch(statement.c_str());
    ASSERT_TRUE(done.has_value()) << done.error().message;
}

std::int64_t LibraryFixture::count_rows(const std::string& table) {
    auto db = state->db.lock();
    auto count = db->query_row("SELECT COUNT(*) FROM " + table, [](const Statement& row) { return row.int64(0); });
    EXPECT_TRUE(count.has_value());
    // No real count is -1, so a failed query cannot pass for an empty table.
    return count.value_or(-1);
}

}  // namespace rk::test
