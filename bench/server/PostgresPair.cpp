#include "PostgresPair.h"

#include <boost/asio/ip/tcp.hpp>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace quorrel::bench {

namespace {

const std::string kBin = "/usr/lib/postgresql/15/bin/";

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
        const passwd* user = ::getpwnam("postgres");
        if (!user || ::chown(_folder.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("cannot hand " + _folder.string() + " to the postgres user");
    }
    const fs::path primary = _folder / "primary";
    const fs::path standby = _folder / "standby";
    run("initdb -D " + primary.string() + " -A trust -U postgres -E UTF8");
    _primaryPort = freePort();
    _standbyPort = freePort();
    std::ofstream(primary / "postgresql.conf", std::ios::app)
        << "port = " << _primaryPort << "\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = '"
        << _folder.string() << "'\nwal_level = replica\nmax_wal_senders = 5\nsynchronous_standby_names = 's1'\n";
    run("pg_ctl -w -D " + primary.string() + " -l " + (_folder / "primary.log").string() + " start");
    run("pg_basebackup -h 127.0.0.1 -p " + std::to_string(_primaryPort) + " -U postgres -D " + standby.string()
        + " -X stream -R");
    std::ofstream(standby / "postgresql.conf", std::ios::app) << "port = " << _standbyPort << "\n";
    std::ofstream(standby / "postgresql.auto.conf", std::ios::app)
        << "primary_conninfo = 'host=127.0.0.1 port=" << _primaryPort << " user=postgres application_name=s1'\n";
    run("pg_ctl -w -D " + standby.string() + " -l " + (_folder / "standby.log").string() + " start");
    for (int i = 0; i < 300; ++i) {
        if (psql(_primaryPort, "SELECT sync_state FROM pg_stat_replication") == "sync")
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("the standby did not become synchronous");
}

PostgresPair::~PostgresPair()
{
    for (const char* name : {"standby", "primary"}) {
        try {
            run("pg_ctl -w -D " + (_folder / name).string() + " -m immediate stop");
        } catch (const std::exception&) {
            // not running
        }
    }
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
}

std::string PostgresPair::url() const
{
    return "host=127.0.0.1,127.0.0.1 port=" + std::to_string(_primaryPort) + "," + std::to_string(_standbyPort)
        + " user=postgres dbname=postgres target_session_attrs=read-write";
}

} // namespace quorrel::bench
