// Running one test of this binary again in a child process with extra
// environment variables: for what the library reads from its environment
// once per process (RASK_SCRIPT, RASK_ISO_3166_JSON).
#pragma once

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace child_testing {

// Runs test `test` of this binary with `variables` ("NAME=value") added to
// (or replacing those of) the environment; true when it exits with 0.
inline bool RunChildTest(const std::string& test, const std::vector<std::string>& variables)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& v : variables)
            replaced = replaced || entry.rfind(v.substr(0, v.find('=') + 1), 0) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return false;
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace child_testing
