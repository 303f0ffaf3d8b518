/*
 * Runs two PostgreSQL servers on loopback through PostgreSQL's own command-line programs: a
 * primary, and a standby copied from it that follows its log. The constructor returns only once
 * the primary reports the standby as synchronous. failOver kills the primary and promotes the
 * standby, while url names both servers so that a client finds the one taking writes. Data and
 * logs share one folder, which the destructor removes after stopping the servers.
 */
#include "PostgresPair.h"

#include <boost/asio/ip/tcp.hpp>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace quorrel::bench {

namespace {

const std::string kBin = "/usr/lib/postgresql/15/bin/";

// Port 0 lets the system choose; the acceptor closes on return, which frees the number for
// PostgreSQL.
int freePort()
{
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

// Runs a PostgreSQL program (its arguments are ours: folders and numbers only).
void run(const std::string& programAndArguments)
{
    const std::string command =
        (::getuid() == 0 ? "runuser -u postgres -- " : "") + kBin + programAndArguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("PostgreSQL step failed: " + programAndArguments);
}

// -X, -A and -t leave just the bare value, so callers can compare it with a word such as "sync".
// The query sits in double quotes inside a shell command, so it must hold no double quote, dollar
// sign or backtick. Failure is not thrown: the polling loops just see a value that does not match.
std::string psql(int port, const std::string& query)
{
    const std::string command = (::getuid() == 0 ? "runuser -u postgres -- " : "") + kBin
        + "psql -X -A -t -h 127.0.0.1 -p " + std::to_string(port) + " -U postgres -d postgres -c \"" + query + "\"";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

} // namespace

PostgresPair::PostgresPair(const fs::path& work) : _folder(work / "postgres")
{
    fs::create_directories(_folder);
    if (::getuid() == 0) {
        // The postgres user must reach its folder through a private work folder (search only).
        fs::permissions(work, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
        const passwd* user = ::getpwnam("postgres");
        if (!user || ::chown(_folder.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("cannot hand " + _folder.string() + " to the postgres user");
    }
    const fs::path primary = _folder / "primary";
    const fs::path standby = _folder / "standby";
    // "trust" lets the psql and pg_basebackup calls below connect without a password.
    run("initdb -D " + primary.string() + " -A trust -U postgres -E UTF8");
    _primaryPort = freePort();
    _standbyPort = freePort();
    // The last value of a repeated setting wins, so appending overrides initdb's file. The
    // temporary stream closes at the end of the statement, before the server starts and reads it.
    std::ofstream(primary / "postgresql.conf", std::ios::app)
        << "port = " << _primaryPort << "\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = '"
        << _folder.string() << "'\nwal_level = replica\nmax_wal_senders = 5\nsynchronous_standby_names = 's1'\n";
    run("pg_ctl -w -D " + primary.string() + " -l " + (_folder / "primary.log").string() + " start");
    // -R marks the copy as a standby and writes its connection settings to postgresql.auto.conf.
    run("pg_basebackup -h 127.0.0.1 -p " + std::to_string(_primaryPort) + " -U postgres -D " + standby.string()
        + " -X stream -R");
    // The copied file still holds the primary's port; this later line replaces it.
    std::ofstream(standby / "postgresql.conf", std::ios::app) << "port = " << _standbyPort << "\n";
    // The name s1 must match the primary's synchronous_standby_names, or the standby would never
    // count as synchronous. It is appended after the line that -R wrote, so it wins.
    std::ofstream(standby / "postgresql.auto.conf", std::ios::app)
        << "primary_conninfo = 'host=127.0.0.1 port=" << _primaryPort << " user=postgres application_name=s1'\n";
    run("pg_ctl -w -D " + standby.string() + " -l " + (_folder / "standby.log").string() + " start");
    // Up to 300 tries 100 ms apart, so about 30 s plus the time of the queries.
    for (int i = 0; i < 300; ++i) {
        if (psql(_primaryPort, "SELECT sync_state FROM pg_stat_replication") == "sync")
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("the standby did not become synchronous");
}

PostgresPair::~PostgresPair()
{
    // Stopping a server that is already down, such as the primary after failOver, makes run throw;
    // the catch lets the loop go on. Immediate mode skips the orderly shutdown, as the data is
    // deleted next.
    for (const char* name : {"standby", "primary"}) {
        try {
            run("pg_ctl -w -D " + (_folder / name).string() + " -m immediate stop");
        } catch (const std::exception&) {
            // not running
        }
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
}

void PostgresPair::failOver()
{
    std::ifstream pidFile(_folder / "primary" / "postmaster.pid");
    pid_t postmaster = 0;
    pidFile >> postmaster;
    // A missing file leaves the value 0, and kill() with 0 would signal this process's own group.
    if (postmaster <= 0)
        throw std::runtime_error("the primary is not running");
    // The children are collected before anything is killed, because once the postmaster dies they
    // get another parent and could not be found this way.
    std::vector<pid_t> processes{postmaster};
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The program name in parentheses may itself hold spaces or parentheses, so parsing starts
        // after the last one. In "812 (postgres) S 790" it reads the state S and the parent 790.
        const auto close = text.rfind(')');
        int parent = 0;
        char state = 0;
        if (close != std::string::npos && std::sscanf(text.c_str() + close + 2, "%c %d", &state, &parent) == 2
            && parent == postmaster)
            processes.push_back(std::stoi(name));
    }
    for (pid_t process : processes)
        ::kill(process, SIGKILL);
    const fs::path standby = _folder / "standby";
    run("pg_ctl -w -D " + standby.string() + " promote");
    for (int i = 0; i < 300 && psql(_standbyPort, "SELECT pg_is_in_recovery()") != "f"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The standby was copied with the primary's setting, so after promotion its commits would wait
    // for an s1 that no longer exists. The reload applies the change without a restart.
    psql(_standbyPort, "ALTER SYSTEM SET synchronous_standby_names = ''");
    psql(_standbyPort, "SELECT pg_reload_conf()");
}

// libpq pairs hosts and ports by position and tries them in order. read-write makes it pass over a
// server that is still a standby, so the same string works before and after failOver.
std::string PostgresPair::url() const
{
    return "host=127.0.0.1,127.0.0.1 port=" + std::to_string(_primaryPort) + "," + std::to_string(_standbyPort)
        + " user=postgres dbname=postgres target_session_attrs=read-write";
}

} // namespace quorrel::bench
