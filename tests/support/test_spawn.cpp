/*
 * Starts a program with posix_spawn, opens its output files in the child and waits for it to end.
 * The child inherits the current environment, including variables a test has changed.
 */
#include "tests/support/test_spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int runProgram(std::vector<std::string> args, const std::string& outPath, const std::string& errPath) {
    std::vector<char*> argv;
    // These pointers refer into args, which is this function's own copy and outlives the spawn;
    // the list must end with null.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const int flags = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(&files, 1, outPath.empty() ? "/dev/null" : outPath.c_str(), flags, 0644);
    posix_spawn_file_actions_addopen(&files, 2, errPath.empty() ? "/dev/null" : errPath.c_str(), flags, 0644);
    int result = -1;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&files);
    return result;
}
