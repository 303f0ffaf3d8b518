// quorrel-server: the realtime JSON tree database and the sign-in service on one port.

#include "common/Log.h"
#include "server/app/CommandLine.h"
#include "server/app/LogLevel.h"
#include "server/app/Server.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>

using namespace quorrel;

namespace {

// Every connection takes a descriptor, and the usual soft limit (1024) is far below
// max_connections; the hard limit is what the operator allows this process.
void raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    const auto soft = limit.rlim_cur;
    if (soft < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            log::warning("cannot raise the open-file limit from " + std::to_string(soft) + " to "
                         + std::to_string(limit.rlim_max));
            return;
        }
        log::info("open-file limit raised from " + std::to_string(soft) + " to " + std::to_string(limit.rlim_max));
    } else {
        log::info("open-file limit is " + std::to_string(soft));
    }
}

} // namespace

int main(int argc, char** argv)
{
    server::app::CommandLine commandLine;
    try {
        commandLine = server::app::parseCommandLine({argv + 1, argv + argc});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorrel-server: %s\n%s", error.what(), server::app::usageText().c_str());
        return 2;
    }
    if (commandLine.showHelp) {
        std::fputs(server::app::usageText().c_str(), stdout);
        return 0;
    }
    server::app::installLogLevel(commandLine.config.logLevel);
    raiseOpenFileLimit();

    // Block the stop signals in every thread, so the main thread alone receives them with sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        server::app::Server server(commandLine.config);
        auto port = server.start();
        // The one line that tells scripts and tests the server accepts connections, after the
        // start-up lines.
        log::flush();
        std::fprintf(stderr, "quorrel-server listening on http://%s:%u\n", commandLine.config.listenHost.c_str(),
                     unsigned(port));
        std::fflush(stderr);
        int received = 0;
        sigwait(&stopSignals, &received);
        log::info(std::string("stopping on ") + (received == SIGTERM ? "SIGTERM" : "SIGINT"));
        server.stop();
    } catch (const std::exception& error) {
        log::error(std::string("quorrel-server cannot run: ") + error.what());
        return 1;
    }
    log::info("stopped");
    return 0;
}
