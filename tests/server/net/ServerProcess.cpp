/*
 * Runs the server program as a child process and observes it from outside. The constructor forks,
 * starts the program and waits for the log line that names its port, while a collector thread
 * turns the child's stderr into _lines, guarded by _mutex. The line searches work on copies of
 * that list. The exit status is collected once by reap() and kept in _status, on which running(),
 * howItEnded() and stop() rely.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace quorrel::test {

namespace fs = std::filesystem;

ServerProcess::ServerProcess(ServerProcessOptions options)
{
    std::random_device random;
    // The process id and a random number keep servers started side by side out of each other's
    // directories.
    _dir = fs::temp_directory_path()
        / ("quorrel-server-process-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    fs::create_directories(_dir);
    // Port 0 lets the system pick a free port, which is read from the log further down.
    std::vector<std::string> argv{QUORREL_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--data",
                                  (_dir / "data").string()};
    if (!options.configToml.empty()) {
        std::ofstream(_dir / "server.toml") << options.configToml;
        argv.push_back("--config");
        argv.push_back((_dir / "server.toml").string());
    }

    int pipeFds[2];
    // With O_CLOEXEC both pipe ends close when the program starts. The copy that dup2 puts on
    // stderr does not inherit the flag and stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Taken before the fork so that the child can compare it with its own parent.
    const pid_t parent = ::getpid();
    _pid = ::fork();
    if (_pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // a test killed half-way leaves no server behind
        // The death signal covers only a parent that dies after prctl. If it died earlier, the
        // child has another parent by now and leaves at once.
        if (::getppid() != parent) {
            ::_exit(1);
        }
        // Set in the child so that the test process keeps its own limit; the new one survives
        // execv. Without a hard limit, the soft value is used for both.
        if (options.openFileLimit) {
            rlimit limit{*options.openFileLimit, options.openFileHardLimit.value_or(*options.openFileLimit)};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                ::_exit(126);
            }
        }
        ::dup2(pipeFds[1], STDERR_FILENO);
        std::vector<char*> args;
        for (auto& arg : argv) {
            args.push_back(arg.data());
        }
        // execv finds the end of the arguments by this null pointer.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent's write end is closed above, since read() would otherwise never report the end of
    // the stream after the child exits.
    _stderr = pipeFds[0];
    _collector = std::thread([this] {
        std::string pending;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(_stderr, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            pending.append(buffer, std::size_t(n));
            std::size_t newline;
            // One read may bring several lines or part of one. From "ab\ncd" the line "ab" is
            // stored and "cd" waits in pending for its newline.
            while ((newline = pending.find('\n')) != std::string::npos) {
                std::lock_guard lock(_mutex);
                _lines.push_back(pending.substr(0, newline));
                pending.erase(0, newline + 1);
            }
        }
    });
    const std::string marker = "listening on http://";
    if (!waitForLine(marker, std::chrono::seconds(20))) {
        ::kill(_pid, SIGKILL);
        reap(0);
        std::string output;
        for (auto& line : lines()) {
            output += line + "\n";
        }
        throw std::runtime_error("quorrel-server did not start; its output:\n" + output);
    }
    for (auto& line : lines()) {
        if (auto at = line.find(marker); at != std::string::npos) {
            _port = static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
        }
    }
}

ServerProcess::~ServerProcess()
{
    // The child has to end first: that closes its end of the pipe and lets the collector leave its
    // loop, so the join returns. The descriptor is closed only after that, when no thread reads
    // from it.
    stop();
    if (_collector.joinable()) {
        _collector.join();
    }
    ::close(_stderr);
    std::error_code ignored;
    fs::remove_all(_dir, ignored);
}

// Returns an empty string if the file cannot be opened.
std::string ServerProcess::operatorToken() const
{
    std::ifstream in(_dir / "data" / "operator-token");
    std::string token;
    std::getline(in, token);
    return token;
}

// With 0 this blocks until the child ends, with WNOHANG it only looks. A child can be waited for
// just once, so later calls return early and the stored status stands.
void ServerProcess::reap(int options)
{
    if (_status || _pid <= 0) {
        return;
    }
    int status = 0;
    if (::waitpid(_pid, &status, options) == _pid) {
        _status = status;
    }
}

bool ServerProcess::running()
{
    reap(WNOHANG);
    return !_status;
}

std::string ServerProcess::howItEnded()
{
    reap(WNOHANG);
    if (!_status) {
        return {};
    }
    if (WIFSIGNALED(*_status)) {
        return "killed by signal " + std::to_string(WTERMSIG(*_status));
    }
    return "exited with " + std::to_string(WEXITSTATUS(*_status));
}

// Sends SIGTERM and waits without a time limit. A second call returns the same code, and a child
// ended by a signal gives -1.
int ServerProcess::stop()
{
    if (running()) {
        ::kill(_pid, SIGTERM);
        reap(0);
    }
    return _status && WIFEXITED(*_status) ? WEXITSTATUS(*_status) : -1;
}

std::vector<std::string> ServerProcess::lines()
{
    std::lock_guard lock(_mutex);
    return _lines;
}

std::size_t ServerProcess::countLines(const std::string& holding)
{
    std::size_t count = 0;
    for (auto& line : lines()) {
        count += line.find(holding) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Searches all lines since the start, so one logged before the call counts as well.
bool ServerProcess::waitForLine(const std::string& holding, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (countLines(holding) > 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Catches a line that arrived during the last sleep.
    return countLines(holding) > 0;
}

double ServerProcess::cpuSeconds() const
{
    std::ifstream in("/proc/" + std::to_string(_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> values;
    for (std::string field; fields >> field;) {
        values.push_back(field);
    }
    if (values.size() < 13) {
        return 0;
    }
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    // The split starts at field 3, so field n has index n - 3: 14 becomes 11 and 15 becomes 12. At
    // 100 ticks a second, 250 ticks make 2.5 seconds.
    return (std::stod(values[11]) + std::stod(values[12])) / ticks;
}

// Counts the entries under the child's fd directory. An error ends the loop, and the count reached
// so far is returned.
std::size_t ServerProcess::openDescriptors() const
{
    std::size_t count = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(_pid) + "/fd", error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

} // namespace quorrel::test
