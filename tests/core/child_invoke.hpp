#pragma once
// rk-invoke run as a child process, for what a test cannot do to itself: a
// limit on its address space, a library preloaded, a kill.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace rk::test {

struct ChildRun {
    int status = 0;      // as waitpid gives it
    std::string output;  // standard output: "OK ..." or "ERR ..."
};

struct ChildOptions {
    std::vector<std::string> environment;  // added to this process's own
    rlim_t address_space = RLIM_INFINITY;  // RLIMIT_AS of the child
    unsigned timeout_seconds = 0;          // killed by SIGALRM past this; 0: never
};

// Runs `argv` (its first element the program's path) and waits for it.
inline ChildRun run_program(std::vector<std::string> argv, const ChildOptions& options = {}) {
    std::vector<std::string> environment(options.environment);
    for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) return {-1, "pipe failed"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        const rlimit limit{options.address_space, options.address_space};
        ::setrlimit(RLIMIT_AS, &limit);
        ::alarm(options.timeout_seconds);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    ::waitpid(pid, &run.status, 0);
    while (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
    return run;
}

inline ChildRun run_invoke(const std::filesystem::path& data, const std::string& command, const std::string& args,
                           const ChildOptions& options = {}) {
    return run_program({RK_INVOKE_PATH, "--data-dir", data.string(), command, args}, options);
}

}  // namespace rk::test
