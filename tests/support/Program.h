#pragma once
// Runs the korvamo-ar program from a test, no shell between: its stdout goes
// to `dir`/out.txt and its stderr to `dir`/err.txt (or to a descriptor the
// test keeps, to watch it while the program runs).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Starts an executable of the build (the program or one of its tools); -1
// when it could not be started.
inline pid_t StartExecutable(const char* binary, std::vector<std::string> args, const std::filesystem::path& dir,
                             int errFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), binary);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, binary, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline pid_t StartProgram(std::vector<std::string> args, const std::filesystem::path& dir, int errFd = -1) {
    return StartExecutable(KORVAMO_BINARY, std::move(args), dir, errFd);
}

// The exit code of a started program once it ends; -1 when it did not exit by itself.
inline int WaitForProgram(pid_t pid) {
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs an executable of the build to its end; its exit code.
inline int RunExecutable(const char* binary, std::vector<std::string> args, const std::filesystem::path& dir) {
    return WaitForProgram(StartExecutable(binary, std::move(args), dir));
}

inline int RunProgram(std::vector<std::string> args, const std::filesystem::path& dir) {
    return WaitForProgram(StartProgram(std::move(args), dir));
}

}  // namespace testsupport
