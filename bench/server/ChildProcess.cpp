/*
 * Runs a server as a child process, learns its port from its stderr and samples its memory and CPU
 * time from /proc. The constructor blocks until the ready line appears or the start fails, then
 * leaves the pipe to a thread that forwards further output. The destructor stops the child first,
 * which ends that thread's reads, and then joins it.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace quorrel::bench {

// argv[0] must be a path to the program, since execv does not search PATH.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, std::chrono::seconds startTimeout,
                           const std::string& readyMarker)
{
    int pipeFds[2];
    // Close-on-exec keeps the pipe out of programs started later. The copy dup2 makes on stderr
    // lacks the flag, so this child's stderr survives its own exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_t parent = ::getpid();
    _pid = ::fork();
    if (_pid < 0)
        throw std::runtime_error("fork failed");
    if (_pid == 0) {
        // A benchmark killed half-way must not leave its servers running.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come; a changed parent id
        // reveals that.
        if (::getppid() != parent)
            ::_exit(1);
        ::dup2(pipeFds[1], STDERR_FILENO);
        if (int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0)
            ::dup2(quiet, STDOUT_FILENO); // the bench's own output stays readable
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // With the write end closed on this side, a read reports end of file once the child is gone.
    _stderr = pipeFds[0];

    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + startTimeout;
    for (;;) {
        // A read can end in mid-line, so the unfinished rest stays in seen until more arrives.
        auto newline = seen.find('\n');
        while (newline != std::string::npos) {
            std::string line = seen.substr(0, newline);
            seen.erase(0, newline + 1);
            if (line.find(readyMarker) != std::string::npos) {
                if (auto colon = line.rfind(':'); line.find("listening on http://") != std::string::npos)
                    _port = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
                // The servers run at log level "warning": what they still say goes to our stderr.
                _drain = std::thread([fd = _stderr] {
                    // Without a reader the pipe would fill up and block the child in its next
                    // write to stderr.
                    char buffer[4096];
                    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                        (void)!::write(STDERR_FILENO, buffer, std::size_t(n));
                });
                return;
            }
            newline = seen.find('\n');
        }
        // The deadline is fixed before the loop, so output that is not the ready line does not
        // extend the wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{_stderr, POLLIN, 0};
        char buffer[4096];
        ssize_t n =
            left.count() > 0 && ::poll(&wait, 1, int(left.count())) > 0 ? ::read(_stderr, buffer, sizeof buffer) : -1;
        // Covers a timeout (-1) and a child that closed stderr (0), for instance by exiting after
        // a failed exec. The child is reaped here because a throwing constructor gets no
        // destructor call.
        if (n <= 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
            throw std::runtime_error(argv[0] + " did not start; its output: " + seen);
        }
        seen.append(buffer, std::size_t(n));
    }
}

ChildProcess::~ChildProcess()
{
    ::kill(_pid, SIGTERM);
    ::waitpid(_pid, nullptr, 0);
    // Joined before the descriptor is closed, so the thread cannot read from a reused number.
    if (_drain.joinable())
        _drain.join();
    ::close(_stderr);
}

std::size_t ChildProcess::residentBytes() const
{
    std::ifstream status("/proc/" + std::to_string(_pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            return std::stoull(line.substr(6)) * 1024;
    throw std::runtime_error("no VmRSS for the child process");
}

double ChildProcess::cpuSeconds() const
{
    // The first field of each thread's schedstat is its run time in nanoseconds: finer than the
    // clock ticks of /proc/PID/stat.
    double seconds = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(_pid) + "/task")) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long nanoseconds = 0;
        // A thread that ends between the listing and this read adds nothing to the sum.
        if (schedstat >> nanoseconds)
            seconds += double(nanoseconds) / 1e9;
    }
    return seconds;
}

} // namespace quorrel::bench
