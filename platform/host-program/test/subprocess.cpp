/*
 * Starts a program with posix_spawn and captures its stdout and stderr through two pipes. finish
 * then reads both pipes until end of file or a deadline, and reaps the child. The constructor has
 * to come first, and finish is meant to be called once. The destructor kills and reaps a child
 * that was never finished, and RunProcess pairs the two calls for one run.
 */
#include "subprocess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plenar_host_program_testing {

namespace {

// Setting the descriptor to -1 marks it closed, so later calls and the poll loop skip it.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

subprocess::subprocess(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    if (args.empty())
        throw std::runtime_error("no program to run");
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // O_CLOEXEC keeps the child from inheriting the pipe ends. The dup2 copies onto stdout and
    // stderr do not carry the flag, so the child keeps only those.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        for (int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0)
                ::close(fd);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The child starts with no signal blocked, whatever the test's threads do.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);

    // A copy is needed because argv must hold non-const char pointers.
    std::vector<std::string> strings(args);
    std::vector<char*> argv;
    for (std::string& a : strings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    // The parent's environment is passed on in full, with `env` entries appended after it.
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // posix_spawn uses argv[0] as a path with no PATH search. It returns an error number instead
    // of setting errno.
    const int spawned = ::posix_spawn(&mPid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(out[1]);
    ::close(err[1]);
    mOut = out[0];
    mErr = err[0];
    if (spawned != 0) {
        mPid = -1;
        CloseFd(mOut);
        CloseFd(mErr);
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(spawned));
    }
}

subprocess::~subprocess()
{
    // A child that finish never reaped is killed and waited for, so no zombie remains.
    if (mPid > 0) {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
    CloseFd(mOut);
    CloseFd(mErr);
}

void subprocess::sendSignal(int signal)
{
    if (mPid > 0)
        ::kill(mPid, signal);
}

process_result subprocess::finish(std::chrono::milliseconds timeout)
{
    process_result result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Both pipes are drained together, so a child that fills one pipe while the other is being
    // read cannot block. The loop ends when both report end of file.
    while (mOut >= 0 || mErr >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // On timeout the child is killed. The waitpid below then reaps it, and the result records
        // the kill signal.
        if (left.count() <= 0) {
            result.timed_out = true;
            ::kill(mPid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{mOut, POLLIN, 0}, {mErr, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            // Each pass reads at most 4096 bytes per ready pipe. A return of 0 means end of file,
            // and a read error other than EINTR also closes the pipe.
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                CloseFd(i == 0 ? mOut : mErr);
        }
    }
    int status = 0;
    // waitpid blocks until the child has exited, so output that reached end of file early still
    // waits for the exit status.
    if (::waitpid(mPid, &status, 0) == mPid) {
        if (WIFEXITED(status))
            result.exit_code = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    // Clearing the pid stops the destructor from signalling a process that has already been
    // reaped.
    mPid = -1;
    CloseFd(mOut);
    CloseFd(mErr);
    return result;
}

process_result RunProcess(const std::vector<std::string>& args, std::chrono::milliseconds timeout,
                          const std::vector<std::string>& env)
{
    subprocess child(args, env);
    return child.finish(timeout);
}

} // namespace plenar_host_program_testing
