// Soak run of quorrel-server: simulated users, each a member of one group, sign up through the
// sign-in service, open the database protocol over WebSocket, listen to their group's messages and
// write messages of their own at a steady pace. Half-way the server is killed with SIGKILL and
// started again on the same data folder and port; clients reconnect, authenticate again, listen
// again and resend every write the server had not acknowledged (under the same key, as an offline
// write queue does). At the end every acknowledged message must be stored once and have reached
// every member of its group once.
//
//   bench_soak [--duration SECONDS] [--users N] [--groups N] [--interval-ms MS] [--server PATH] [--work DIR]
//              [--engine sqlite|postgresql] [--nodes N]
//
// With --engine postgresql the users are spread over N nodes (default 3) of a cluster on a
// PostgreSQL primary with a synchronous standby started by the bench; half-way one node is killed
// and restarted, and at three quarters the primary is killed and the standby promoted.
//
// Prints messages sent (acknowledged), received, lost and duplicated, and the server's peak memory
// beside its memory when idle. Exits 1 when anything was lost or duplicated.

#include "PostgresPair.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using json = nlohmann::json;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// The run's settings once parseOptions has filled them in. The defaults give 1000 users in 200
// groups, so five members each. An empty work folder makes main create one of its own, and nodes
// stays 1 unless the cluster engine is chosen.
struct Options {
    std::chrono::seconds duration{600};
    int users = 1000;
    int groups = 200;
    int intervalMs = 2000;
    fs::path server = QUORREL_SERVER_PROGRAM;
    fs::path work;
    bool cluster = false; // --engine postgresql
    int nodes = 1;
};

// Exit code 2 marks a wrong command line, apart from the 1 of a failed run. Being noreturn, it
// also lets the number reader in parseOptions end its catch branch without a value to return.
[[noreturn]] void usage(const char* why)
{
    std::cerr << "bench_soak: " << why << "\nusage: bench_soak [--duration SECONDS] [--users N] [--groups N] "
              << "[--interval-ms MS] [--server PATH] [--work DIR] [--engine sqlite|postgresql] [--nodes N]\n";
    std::exit(2);
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc)
            usage(("missing value for " + name).c_str());
        std::string value = argv[++i];
        // Reads the current value through the reference, so it must be called after value is set.
        // Zero, negative, non-numeric and out-of-range input all end in usage, the first two by
        // way of the exception thrown here.
        auto number = [&] {
            try {
                long n = std::stol(value);
                if (n <= 0)
                    throw std::invalid_argument("not positive");
                return n;
            } catch (const std::exception&) {
                usage((name + " needs a positive number").c_str());
            }
        };
        if (name == "--duration")
            options.duration = std::chrono::seconds(number());
        else if (name == "--users")
            options.users = static_cast<int>(number());
        else if (name == "--groups")
            options.groups = static_cast<int>(number());
        else if (name == "--interval-ms")
            options.intervalMs = static_cast<int>(number());
        else if (name == "--server")
            options.server = value;
        else if (name == "--work")
            options.work = value;
        else if (name == "--engine" && (value == "sqlite" || value == "postgresql"))
            options.cluster = value == "postgresql";
        else if (name == "--nodes")
            options.nodes = static_cast<int>(number());
        else
            usage(("unknown option " + name).c_str());
    }
    // User i joins group i mod groups, so with no more groups than users every group has at least
    // one member; a larger number would leave groups that nobody writes to or listens to.
    if (options.groups > options.users)
        usage("more groups than users");
    // SQLite runs on a single node whatever --nodes says. For the cluster, a count of 1 may be the
    // untouched default or a wish, so the raw arguments are searched: --nodes 1 stays 1, and no
    // --nodes at all becomes 3.
    if (!options.cluster)
        options.nodes = 1;
    else if (options.nodes == 1
             && std::none_of(argv, argv + argc, [](const char* a) { return std::string(a) == "--nodes"; }))
        options.nodes = 3;
    return options;
}

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// ---------------------------------------------------------------------------------------------
// The server process.

class ServerProcess {
public:
    // Stores the paths only; nothing runs until start. The object owns one child process at a time
    // and can start it again after a stop, with the port and the memory figures kept in between.
    ServerProcess(const Options& options, fs::path data, fs::path config, fs::path rules)
        : _program(options.server), _data(std::move(data)), _config(std::move(config)), _rules(std::move(rules))
    {
    }
    ~ServerProcess() { stop(SIGTERM); }

    // Starts the server (on `port`, or any free port when 0) and waits for its "listening on" line.
    void start(std::uint16_t port)
    {
        // Each start logs to a new file beside the data folder: for the folder data, data-1.log
        // and then data-2.log after the restart. So the wait below can't take an earlier start's
        // listening line for the new one, and the first log survives.
        const fs::path log =
            _data.parent_path() / (_data.filename().string() + "-" + std::to_string(++_starts) + ".log");
        const std::string listen = "127.0.0.1:" + std::to_string(port);
        // At the restart the clients' loop is already running in another thread, so the child may
        // do little more than system calls before exec. That is why the log path and the listen
        // address are built before the fork.
        _pid = fork();
        if (_pid < 0)
            throw std::runtime_error("fork failed");
        if (_pid == 0) {
            int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // Both output streams must end up in the log, since the parent learns the port by
            // reading it there.
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            execl(_program.c_str(), _program.c_str(), "--listen", listen.c_str(), "--data", _data.c_str(), "--config",
                  _config.c_str(), "--rules", _rules.c_str(), static_cast<char*>(nullptr));
            // _exit rather than exit, so the child doesn't run the bench's exit handlers or flush
            // its copy of the bench's output buffers. The parent notices the exit in its waitpid
            // below.
            _exit(127);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        // Reads the log from its beginning every 50 ms until the line is there, the child has
        // exited or 60 seconds are over. On the timeout _pid stays set, so the destructor still
        // stops the child.
        while (Clock::now() < deadline) {
            std::ifstream in(log);
            std::string line;
            while (std::getline(in, line)) {
                auto at = line.find("listening on http://");
                if (at != std::string::npos) {
                    auto colon = line.find(':', at + 20);
                    _port = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
                    return;
                }
            }
            int status = 0;
            // With WNOHANG the call gives 0 while the child runs and its pid once it has exited.
            // It has then been reaped, so _pid is cleared to keep stop from signalling a number
            // that may belong to another process by now.
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                throw std::runtime_error("the server exited at start; see " + log.string());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        throw std::runtime_error("the server did not start listening; see " + log.string());
    }

    // SIGKILL (no chance to flush anything) or SIGTERM (a graceful stop), then reaps it.
    void stop(int signal)
    {
        // Makes a second stop harmless, as when main has stopped the server and the destructor
        // follows. It also keeps -1 away from kill, which would take it as every process this user
        // may signal.
        if (_pid <= 0)
            return;
        // The last reading has to come before the signal, because the figures under /proc go away
        // with the process.
        sample();
        kill(_pid, signal);
        int status = 0;
        // Blocks until the process is gone, so a start that follows doesn't compete with the old
        // one for the port or the data folder.
        waitpid(_pid, &status, 0);
        _pid = -1;
    }

    // Reads the resident memory and its high-water mark of the running server.
    void sample()
    {
        if (_pid <= 0)
            return;
        // The kernel gives these figures in kB, converted here to bytes. The peak is the largest
        // seen since the last reset, even across a restart; the resident size is just the latest
        // reading.
        std::ifstream status("/proc/" + std::to_string(_pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            std::size_t kib = 0;
            if (std::sscanf(line.c_str(), "VmHWM: %zu kB", &kib) == 1)
                _peakBytes = std::max(_peakBytes, kib * 1024);
            if (std::sscanf(line.c_str(), "VmRSS: %zu kB", &kib) == 1)
                _residentBytes = kib * 1024;
        }
    }

    // Starts the high-water mark again from the current resident size (Linux: clear_refs 5), so
    // the peak of the messaging is not the sign-ups' password hashing.
    void restartPeak()
    {
        // The temporary stream is flushed and closed at the end of this statement, so the kernel's
        // mark is lowered before the remembered peak is cleared. Both are needed: sample keeps the
        // larger value, and an old one on either side would come back.
        std::ofstream("/proc/" + std::to_string(_pid) + "/clear_refs") << "5";
        _peakBytes = 0;
    }

    [[nodiscard]] std::uint16_t port() const { return _port; }
    [[nodiscard]] std::size_t peakBytes() const { return _peakBytes; }
    [[nodiscard]] std::size_t residentBytes() const { return _residentBytes; }
    // Clears only the remembered figure and leaves the kernel's mark alone, unlike restartPeak.
    // After a kill the restarted process brings a new mark of its own.
    void resetPeak() { _peakBytes = 0; }

private:
    fs::path _program, _data, _config, _rules;
    pid_t _pid = -1;
    std::uint16_t _port = 0;
    int _starts = 0;
    std::size_t _peakBytes = 0;
    std::size_t _residentBytes = 0;
};

// ---------------------------------------------------------------------------------------------
// Plain HTTP for sign-up and the final read (blocking; off the clients' loop).

struct HttpReply {
    // 0 stands for no answer at all: signUpAll sets it when the request threw, with the error text
    // as the body.
    int status = 0;
    std::string body;
};

// Opens a connection of its own for every request, on a private io_context, so several threads can
// call it at once. Failures to connect, write or read come out as exceptions; an HTTP error status
// is returned like any other reply.
HttpReply httpRequest(std::uint16_t port, bhttp::verb verb, const std::string& target, const std::string& body)
{
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(std::chrono::seconds(120));
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    bhttp::request<bhttp::string_body> request{verb, target, 11};
    request.set(bhttp::field::host, "127.0.0.1");
    request.set(bhttp::field::content_type, "application/json");
    request.body() = body;
    // Sets the Content-Length from the body, so it has to come after the body is in place.
    request.prepare_payload();
    bhttp::write(stream, request);
    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::string_body> parser;
    // Raises the parser's limit to 1 GiB, since the final read fetches all messages of a group in
    // one reply and the library's default of a few megabytes could cut a long run short.
    parser.body_limit(1u << 30);
    bhttp::read(stream, buffer, parser);
    beast::error_code ignored;
    // The reply is already complete here, so an error while closing changes nothing.
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    return {static_cast<int>(parser.get().result_int()), parser.get().body()};
}

struct Account {
    std::string uid;
    std::string idToken;
};

// Signs every user up, a few at a time; a "try later" answer (the hashing queue is full) is retried.
std::vector<Account> signUpAll(std::uint16_t port, int users)
{
    // Sized before the workers start and never resized. The shared counter hands each index to one
    // worker, so each element has a single writer and needs no lock, and accounts[i] belongs to
    // user i.
    std::vector<Account> accounts(static_cast<std::size_t>(users));
    std::atomic<int> next{0};
    std::atomic<int> retries{0};
    std::mutex failureMutex;
    std::string failure;
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w) {
        workers.emplace_back([&] {
            for (int i = next++; i < users; i = next++) {
                const json body = {{"email", "soak-" + std::to_string(i) + "@example.com"},
                                   {"password", "soak-password-" + std::to_string(i)},
                                   {"returnSecureToken", true}};
                // Leaves the loop on success, on a final refusal, or when the retries are used up.
                // Only a refusal ends this worker; the others go on with the remaining users, and
                // the error is thrown after all have been joined.
                for (int attempt = 0;; ++attempt) {
                    HttpReply reply;
                    try {
                        reply = httpRequest(port, bhttp::verb::post,
                                            "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=soak", body.dump());
                    } catch (const std::exception& error) {
                        reply = {0, error.what()};
                    }
                    // Parsing without exceptions turns a reply that isn't JSON, such as the error
                    // text of a failed connection, into a value that is not an object, so it falls
                    // through to the retry check.
                    auto answer = json::parse(reply.body, nullptr, false);
                    if (reply.status == 200 && answer.is_object() && answer.contains("idToken")) {
                        accounts[static_cast<std::size_t>(i)] = {answer.value("localId", ""),
                                                                 answer.value("idToken", "")};
                        break;
                    }
                    // No answer, 429, 503 and a body naming too many attempts are worth another
                    // try; any other answer is final. The pause grows by 20 ms each time: 100 ms
                    // at first, 300 ms at attempt 10 and 4080 ms at attempt 199, the last one that
                    // may wait.
                    if (attempt < 200
                        && (reply.status == 0 || reply.status == 429 || reply.status == 503
                            || reply.body.find("TOO_MANY_ATTEMPTS") != std::string::npos)) {
                        ++retries;
                        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 20 * attempt));
                        continue;
                    }
                    std::lock_guard lock(failureMutex);
                    failure = "sign-up " + std::to_string(i) + " failed: " + std::to_string(reply.status) + " "
                        + reply.body.substr(0, 300);
                    return;
                }
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    if (!failure.empty())
        throw std::runtime_error(failure);
    std::cout << "signed up " << users << " users (" << retries.load() << " retries after 'try later')\n";
    return accounts;
}

// ---------------------------------------------------------------------------------------------
// One simulated user.

struct Totals {
    // One object shared by all users. They change it on the loop's thread alone, and main reads it
    // through onLoop until that thread has been joined, so the counters need no atomics.
    std::uint64_t acknowledged = 0; // distinct messages whose write the server acknowledged
    std::uint64_t writeErrors = 0;  // writes refused (by rules or otherwise): each is a fault
    std::uint64_t authFailures = 0;
    std::uint64_t cancels = 0; // listens the server cancelled
    std::uint64_t connects = 0;
    std::uint64_t disconnects = 0;
    std::uint64_t resent = 0; // writes sent again after a reconnect
};

// A client that outlives its connections. Everything in it runs on the loop's single thread, so
// there are no locks, and handlers hold a shared pointer to keep it alive. The unacknowledged
// messages, the keys seen and the counters last for the whole run, while queued frames, open
// requests and half-received segments go with the connection they belong to.
class User : public std::enable_shared_from_this<User> {
public:
    User(asio::io_context& io, int index, Account account, int group, Totals& totals, const Options& options)
        : _io(io), _index(index), _account(std::move(account)), _group(group), _totals(totals),
          _interval(options.intervalMs), _sendTimer(io), _retryTimer(io)
    {
        // Kept without a leading slash, to compare directly with the trimmed paths in onData; the
        // requests put the slash in front.
        _messagesPath = "soak/groups/g" + std::to_string(_group) + "/messages";
    }

    // Must run on the loop's thread. The port is remembered for every reconnect, which works
    // because a killed server comes back on the same one. The generator is shared by the users and
    // seeded with a constant, so the first delays don't vary from run to run.
    void start(std::uint16_t port, std::mt19937& random)
    {
        _port = port;
        connect();
        // Spread the users' writes over the interval.
        _sendTimer.expires_after(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, _interval)(random)));
        scheduleSend();
    }

    void stopSending()
    {
        // Both steps are needed: the cancel ends a wait in progress, while the flag stops a timer
        // handler that was already queued as successful. Messages written so far are still sent
        // and resent.
        _sending = false;
        _sendTimer.cancel();
    }
    void close()
    {
        // Set before the socket is closed, because the read that then fails calls retryLater,
        // which would otherwise count a dropped connection and dial again.
        _closing = true;
        _retryTimer.cancel();
        if (_ws) {
            beast::error_code ignored;
            beast::get_lowest_layer(*_ws).socket().close(ignored);
        }
    }

    [[nodiscard]] int group() const { return _group; }
    [[nodiscard]] bool allAcknowledged() const { return _unacknowledged.empty(); }
    [[nodiscard]] const std::set<std::string>& acknowledgedKeys() const { return _acknowledgedKeys; }
    // The messages this user's listener has shown it, by key: (sender, sequence number).
    [[nodiscard]] const std::map<std::string, std::pair<std::string, std::int64_t>>& seen() const { return _seen; }
    [[nodiscard]] std::uint64_t changedValues() const { return _changedValues; }
    [[nodiscard]] std::uint64_t snapshotsAgain() const { return _snapshotsAgain; }

private:
    using Socket = websocket::stream<beast::tcp_stream>;

    void connect()
    {
        if (_closing)
            return;
        _open = false;
        // A fresh stream for each attempt, since a WebSocket stream is not opened again after a
        // failure. Replacing the pointer also tells late handlers of the old stream that they no
        // longer count.
        _ws = std::make_unique<Socket>(_io);
        // 256 MiB, well above the library's default: the first data of a listen holds all messages
        // the group has so far, and after a reconnect late in the run that can be a lot.
        _ws->read_message_max(256u << 20);
        auto self = shared_from_this();
        beast::get_lowest_layer(*_ws).expires_after(std::chrono::seconds(30));
        beast::get_lowest_layer(*_ws).async_connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), _port), [self, ws = _ws.get()](beast::error_code error) {
                // Reads and writes of one socket can both fail when the server dies. The first
                // handler to run drops the socket through retryLater, and the others see a
                // different pointer here and leave, so one loss leads to one reconnect.
                if (ws != self->_ws.get())
                    return;
                if (error)
                    return self->retryLater();
                // The 30 seconds were for the TCP connect. From here the WebSocket layer keeps its
                // own timeouts, and the lower layer's timer must be off or it would end the
                // healthy connection.
                beast::get_lowest_layer(*ws).expires_never();
                ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
                ws->async_handshake("127.0.0.1:" + std::to_string(self->_port), "/.ws?v=5&ns=quorrel",
                                    [self, ws](beast::error_code error) {
                                        if (ws != self->_ws.get())
                                            return;
                                        if (error)
                                            return self->retryLater();
                                        self->onOpen();
                                    });
            });
    }

    // The single way back after any failure: drops what belonged to the connection, waits and
    // connects again. _unacknowledged is left alone on purpose, as it is what onOpen resends.
    void retryLater()
    {
        if (_closing)
            return;
        // Counts a loss only if the connection had been opened, so the failed attempts while the
        // server is down don't add to the dropped connections.
        if (_open) {
            ++_totals.disconnects;
            _open = false;
        }
        _ws.reset();
        _outgoing.clear();
        _writing = false;
        _pending.clear();
        _segmentsLeft = 0;
        _partial.clear();
        // Between 200 and 599 ms depending on the user, so they don't all come back at the same
        // moment: user 0 waits 200 ms, user 1 237 ms and user 11 207 ms (407 mod 400 is 7).
        _retryTimer.expires_after(std::chrono::milliseconds(200 + (_index * 37) % 400));
        auto self = shared_from_this();
        _retryTimer.async_wait([self](beast::error_code error) {
            if (!error)
                self->connect();
        });
    }

    void onOpen()
    {
        _open = true;
        ++_totals.connects;
        ++_connections;
        read();
        // Requests go out in order: the auth before the listen before the writes, as a client sends them.
        request("auth", {{"cred", _account.idToken}}, Pending{Pending::Auth, {}});
        request("q", {{"p", "/" + _messagesPath}, {"h", ""}}, Pending{Pending::Listen, {}});
        // Goes by sequence, oldest first, and covers both writes that were cut off and messages
        // made while offline. sendWrite changes the entries but neither adds nor removes any, so
        // the iteration stays valid.
        for (const auto& [sequence, message] : _unacknowledged) {
            // A message made while offline goes out for the first time here and is not a resend.
            if (message.sentBefore)
                ++_totals.resent;
            sendWrite(sequence);
        }
    }

    // What a numbered request was for, so that onReply knows how to take the answer. The sequence
    // has a meaning for Write only; the other two leave it at 0.
    struct Pending {
        enum Kind { Auth, Listen, Write } kind;
        std::int64_t sequence;
    };
    struct Outgoing {
        std::string key;
        json value;
        bool sentBefore = false;
    };

    void request(const std::string& action, json body, Pending pending)
    {
        // Numbers go on across reconnects instead of starting again, so one number never stands
        // for two requests of the same user. A user's first connection sends auth as 1 and the
        // listen as 2.
        const std::int64_t r = ++_lastRequest;
        _pending[r] = pending;
        json message = {{"t", "d"}, {"d", {{"r", r}, {"a", action}, {"b", std::move(body)}}}};
        queue(message.dump());
    }

    void sendWrite(std::int64_t sequence)
    {
        // The sequence must still be unacknowledged, or at() throws. The value is copied into the
        // request, so the original is there for another resend under the same key.
        auto& message = _unacknowledged.at(sequence);
        request("p", {{"p", "/" + _messagesPath + "/" + message.key}, {"d", message.value}},
                Pending{Pending::Write, sequence});
        // Set when the write is queued, not when it has left. A message whose connection broke
        // before it went out therefore counts as resent the next time.
        message.sentBefore = true;
    }

    void scheduleSend()
    {
        // The caller sets the expiry first; this only waits for it. Each firing makes one message
        // and arms the timer again, whether or not the connection is open, so a user goes on
        // writing while the server is down.
        auto self = shared_from_this();
        _sendTimer.async_wait([self](beast::error_code error) {
            if (error || !self->_sending)
                return;
            self->newMessage();
            self->_sendTimer.expires_after(std::chrono::milliseconds(self->_interval));
            self->scheduleSend();
        });
    }

    void newMessage()
    {
        const std::int64_t sequence = ++_lastSequence;
        // Keys sort by time, then by sender, as push ids do; the same key is used for every resend.
        char key[96];
        // The zero padding makes the order of the text match the order of the numbers: sequence 7
        // ends in 000007 and sorts before 000010. Besides the uid the key takes 22 characters, so
        // a uid of up to 73 fits the buffer with its terminator.
        std::snprintf(key, sizeof key, "m%013lld-%s-%06lld", static_cast<long long>(nowMs()), _account.uid.c_str(),
                      static_cast<long long>(sequence));
        // The sender and the sequence number identify a message in every later check for
        // duplicates. The time is left to the server and takes no part in those checks, so a
        // resend stored with another time is not a change.
        Outgoing message{key,
                         {{"from", _account.uid},
                          {"seq", sequence},
                          {"at", {{".sv", "timestamp"}}},
                          {"text", "Mensaje " + std::to_string(sequence) + " para el grupo " + std::to_string(_group)}},
                         false};
        // Recorded before any sending, since sendWrite looks it up there and a message must not
        // depend on the connection to be remembered.
        _unacknowledged.emplace(sequence, std::move(message));
        if (_open)
            sendWrite(sequence);
        // Offline: kept, sent once the connection is back.
    }

    // Starts a write only if none is running; otherwise the running one's handler picks up the new
    // text. This keeps the requests in order and respects the rule of one asynchronous write per
    // stream at a time.
    void queue(std::string text)
    {
        _outgoing.push_back(std::move(text));
        if (!_writing)
            writeNext();
    }

    void writeNext()
    {
        if (_outgoing.empty() || !_ws) {
            _writing = false;
            return;
        }
        _writing = true;
        auto self = shared_from_this();
        _ws->text(true);
        // The buffer points into the front element, which must stay in place until the handler
        // removes it. Adding more at the back of a deque doesn't move it.
        _ws->async_write(asio::buffer(_outgoing.front()), [self, ws = _ws.get()](beast::error_code error, std::size_t) {
            if (ws != self->_ws.get())
                return;
            if (error)
                return self->retryLater();
            self->_outgoing.pop_front();
            self->writeNext();
        });
    }

    void read()
    {
        auto self = shared_from_this();
        _ws->async_read(_buffer, [self, ws = _ws.get()](beast::error_code error, std::size_t) {
            if (ws != self->_ws.get())
                return;
            if (error)
                return self->retryLater();
            // The frame is copied out and the buffer emptied before the next read, which would
            // otherwise append to the old bytes.
            std::string frame = beast::buffers_to_string(self->_buffer.data());
            self->_buffer.consume(self->_buffer.size());
            self->onFrame(std::move(frame));
            if (self->_ws.get() == ws)
                self->read();
        });
    }

    void onFrame(std::string frame)
    {
        // Must come before the check for a count: a segment of a long message may consist of
        // digits only and would then be taken for a new count.
        if (_segmentsLeft > 0) {
            _partial += frame;
            if (--_segmentsLeft == 0)
                onMessage(std::exchange(_partial, {}));
            return;
        }
        // A long message is announced by a frame holding just a number: after "3", the next three
        // frames are joined into one text. At most six digits keeps stoi within range, and a JSON
        // object never looks like this.
        if (!frame.empty() && frame.size() <= 6 && std::all_of(frame.begin(), frame.end(), ::isdigit)) {
            _segmentsLeft = std::stoi(frame);
            return;
        }
        onMessage(frame);
    }

    void onMessage(const std::string& text)
    {
        const json message = json::parse(text, nullptr, false);
        if (!message.is_object() || message.value("t", "") != "d")
            return; // the hello and control messages
        const json& d = message["d"];
        // An "r" marks the answer to a request of this client. Without it the server is speaking
        // on its own account: "d" sets a location, "m" merges into one and "c" cancels a listen.
        if (d.contains("r")) {
            onReply(d["r"].get<std::int64_t>(), d["b"]);
            return;
        }
        const std::string action = d.value("a", "");
        const json& body = d["b"];
        if (action == "d" || action == "m") {
            onData(body.value("p", ""), body["d"], action == "m");
        } else if (action == "c") {
            ++_totals.cancels;
        }
    }

    void onReply(std::int64_t r, const json& body)
    {
        auto found = _pending.find(r);
        if (found == _pending.end())
            return;
        // Copied, because the erase that follows destroys the entry. Each request is answered
        // once; a second reply with the same number finds nothing and is ignored.
        const Pending pending = found->second;
        _pending.erase(found);
        const bool ok = body.value("s", "") == "ok";
        switch (pending.kind) {
        case Pending::Auth:
            if (!ok) {
                ++_totals.authFailures;
                std::cerr << "user " << _index << ": auth refused: " << body.dump() << "\n";
            }
            break;
        case Pending::Listen:
            if (!ok)
                ++_totals.cancels;
            break;
        case Pending::Write: {
            auto message = _unacknowledged.find(pending.sequence);
            if (message == _unacknowledged.end())
                break; // acknowledged already (a resend of a write the server had applied)
            // A refused write is dropped rather than sent again, as the rules would refuse it each
            // time. It is not counted as lost but as a write error, which fails the run by itself.
            if (!ok) {
                ++_totals.writeErrors;
                std::cerr << "user " << _index << ": write refused: " << body.dump() << "\n";
                _unacknowledged.erase(message);
                break;
            }
            // The set tells whether the key is new, so the total counts distinct messages. The
            // keys are the basis of the final check: what was acknowledged must be stored and must
            // reach each member.
            if (_acknowledgedKeys.insert(message->second.key).second)
                ++_totals.acknowledged;
            _unacknowledged.erase(message);
            break;
        }
        }
    }

    // Removes slashes at both ends and keeps those inside: "/soak/groups/g3/messages/" becomes
    // "soak/groups/g3/messages". A path of slashes alone, or an empty one, gives an empty text.
    static std::string trimmed(const std::string& path)
    {
        std::size_t begin = path.find_first_not_of('/');
        if (begin == std::string::npos)
            return {};
        std::size_t end = path.find_last_not_of('/');
        return path.substr(begin, end - begin + 1);
    }

    // Data comes in two useful forms: the whole message list, as after a listen, or one message at
    // the path of its key. Both end in onChild, so it doesn't matter which of them brought a
    // message. Other paths are ignored.
    void onData(const std::string& rawPath, const json& data, bool merge)
    {
        const std::string path = trimmed(rawPath);
        if (path == _messagesPath) {
            // The whole location (a listen's first data): every child as it stands now.
            if (!merge && _connections > 1)
                ++_snapshotsAgain;
            if (data.is_object())
                for (const auto& [key, value] : data.items())
                    onChild(key, value);
            return;
        }
        if (path.rfind(_messagesPath + "/", 0) != 0)
            return;
        const std::string rest = path.substr(_messagesPath.size() + 1);
        const std::string key = rest.substr(0, rest.find('/'));
        if (rest.find('/') != std::string::npos || merge)
            return; // a part of a message: never written by the soak
        onChild(key, data);
    }

    void onChild(const std::string& key, const json& value)
    {
        if (!value.is_object())
            return;
        // The same message may well arrive twice, in a snapshot and as a single change; that is no
        // fault as long as sender and sequence agree. The first version stays in the map, and each
        // later one that differs from it counts as a changed value.
        auto entry = std::make_pair(value.value("from", ""), value.value("seq", std::int64_t{-1}));
        auto [at, added] = _seen.emplace(key, entry);
        if (!added && at->second != entry)
            ++_changedValues;
    }

    asio::io_context& _io;
    int _index;
    Account _account;
    int _group;
    Totals& _totals;
    int _interval;
    std::uint16_t _port = 0;
    std::string _messagesPath;
    std::unique_ptr<Socket> _ws;
    beast::flat_buffer _buffer;
    std::deque<std::string> _outgoing;
    bool _writing = false;
    bool _open = false;
    bool _closing = false;
    bool _sending = true;
    int _connections = 0;
    asio::steady_timer _sendTimer;
    asio::steady_timer _retryTimer;
    std::int64_t _lastRequest = 0;
    std::int64_t _lastSequence = 0;
    std::map<std::int64_t, Pending> _pending;
    std::map<std::int64_t, Outgoing> _unacknowledged; // by sequence: resent in order
    std::set<std::string> _acknowledgedKeys;
    std::map<std::string, std::pair<std::string, std::int64_t>> _seen;
    std::uint64_t _changedValues = 0;
    std::uint64_t _snapshotsAgain = 0;
    int _segmentsLeft = 0;
    std::string _partial;
};

// Runs `work` on the clients' loop and waits for its answer.
template <typename Work>
auto onLoop(asio::io_context& io, Work work)
{
    // The work must return something, since its result is passed to set_value; callers with
    // nothing to report return 0.
    std::promise<decltype(work())> answer;
    auto result = answer.get_future();
    // Capturing by reference works because the caller waits below until the work has run. Calling
    // this from the loop's own thread would wait for ever.
    asio::post(io, [&] { answer.set_value(work()); });
    return result.get();
}

double mib(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    fs::path work = options.work;
    if (work.empty()) {
        // mkdtemp writes the final name over the six X's, so it needs a string of its own that it
        // may change. The folder stays after the run, with the logs in it.
        std::string pattern = (fs::temp_directory_path() / "quorrel-soak-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        work = pattern;
    }
    // Declared before the nodes, so it is destroyed after them and the database is still there
    // while they shut down.
    std::optional<quorrel::bench::PostgresPair> pg;
    if (options.cluster)
        pg.emplace(work);
    // Node k: its own data folder and configuration (a cluster's nodes share the tree and accounts).
    auto nodeConfig = [&](int k) {
        const fs::path config = work / ("server-" + std::to_string(k) + ".toml");
        // Every sign-up comes from this one address; sockets stay quiet for long stretches while the
        // server is down, so the idle timeout is generous.
        std::ofstream out(config);
        // The limit must exceed the number of users or the sign-ups would be refused half-way:
        // 1000 users give 1100. The file is closed when the lambda returns, before the server that
        // reads it is started.
        out << "log_level = \"warning\"\n"
            << "[net]\nidle_timeout_seconds = 600\n"
            << "[auth]\nmax_sign_ups_per_address = " << options.users + 100 << "\n";
        // All nodes share one database URL, and only the node id differs: soak-0, soak-1 and so
        // on.
        if (pg)
            out << "[storage]\nengine = \"postgresql\"\nurl = \"" << pg->url() << "\"\n[cluster]\nnode_id = \"soak-"
                << k << "\"\n";
        return config;
    };
    // The write rule lets a sender overwrite a message of its own. Without that, resending a write
    // that the server had stored but not yet acknowledged would be refused and counted as an
    // error.
    const fs::path rules = work / "rules.json";
    // Members read their group's messages and write their own; a message keeps its sender.
    std::ofstream(rules) << R"json({"rules": {"soak": {
  "members": {"$g": {".read": "auth != null"}},
  "groups": {"$g": {
    ".read": "auth != null && root.child('soak/members/' + $g + '/' + auth.uid).exists()",
    "messages": {"$m": {
      ".write": "auth != null && root.child('soak/members/' + $g + '/' + auth.uid).exists() && (!data.exists() || data.child('from').val() === auth.uid)",
      ".validate": "newData.hasChildren(['from', 'seq', 'text']) && newData.child('from').val() === auth.uid"}}}}}}})json";

    std::cout << "soak: " << options.users << " users in " << options.groups << " groups, " << options.duration.count()
              << " s, one message per user every " << options.intervalMs << " ms; work folder " << work << "\n";
    if (pg)
        std::cout << "  on " << options.nodes << " nodes of a cluster on PostgreSQL with a synchronous standby\n";
    std::vector<std::unique_ptr<ServerProcess>> nodes;
    // In the order of the nodes. The list stays right after the kill, because the victim is
    // started again on its old port.
    std::vector<std::uint16_t> ports;
    for (int k = 0; k < options.nodes; ++k) {
        const fs::path data = work / (k == 0 ? std::string("data") : "data-" + std::to_string(k));
        fs::create_directories(data);
        nodes.push_back(std::make_unique<ServerProcess>(options, data, nodeConfig(k), rules));
        nodes.back()->start(0);
        ports.push_back(nodes.back()->port());
    }
    // The first node is the one measured, asked and (alone) killed; of several, the second is killed.
    ServerProcess& server = *nodes.front();
    ServerProcess& victim = *nodes[nodes.size() > 1 ? 1 : 0];
    const std::uint16_t port = server.port();
    // Read after start has returned, from the first node's folder, since that is the node which
    // gets the operator's requests.
    std::string operatorToken;
    std::getline(std::ifstream(work / "data" / "operator-token"), operatorToken);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    server.sample();
    const std::size_t idleBytes = server.residentBytes();

    const auto signUpStarted = Clock::now();
    const auto accounts = signUpAll(port, options.users);
    const double signUpSeconds = std::chrono::duration<double>(Clock::now() - signUpStarted).count();
    // The order matters here: take the peak of the sign-ups, keep it for the report, and only then
    // start the mark again for the messaging.
    server.sample();
    const std::size_t signUpPeakBytes = server.peakBytes();
    server.restartPeak();
    // Membership, written as the operator: user i belongs to group i mod groups.
    json members = json::object();
    // With 5 users and 2 groups, g0 gets users 0, 2 and 4, and g1 gets 1 and 3. The same formula
    // gives each User its group below; the two must agree or the rules would refuse its listen and
    // its writes.
    for (int i = 0; i < options.users; ++i)
        members["g" + std::to_string(i % options.groups)][accounts[static_cast<std::size_t>(i)].uid] = true;
    // Has to be stored before any user connects, because the rules look up the membership for both
    // listening and writing.
    auto put = httpRequest(port, bhttp::verb::put, "/soak/members.json?auth=" + operatorToken, members.dump());
    if (put.status != 200) {
        std::cerr << "bench_soak: writing the members failed: " << put.status << " " << put.body << "\n";
        return 1;
    }

    asio::io_context io;
    // Keeps run from returning while there is no work yet. A single thread runs the loop, and the
    // lack of locks in User and Totals relies on that.
    auto guard = asio::make_work_guard(io);
    std::thread loop([&] { io.run(); });
    Totals totals;
    std::vector<std::shared_ptr<User>> users;
    onLoop(io, [&] {
        std::mt19937 random(12345);
        for (int i = 0; i < options.users; ++i) {
            users.push_back(std::make_shared<User>(io, i, accounts[static_cast<std::size_t>(i)], i % options.groups,
                                                   totals, options));
            // Users go round the nodes in turn. With 200 groups and 3 nodes, users 0, 200 and 400
            // of group 0 land on nodes 0, 2 and 1, so messages have to pass between nodes to reach
            // the whole group.
            users.back()->start(ports[static_cast<std::size_t>(i) % ports.size()], random);
        }
        return 0;
    });

    const auto started = Clock::now();
    // With the default 600 seconds the kill comes at 300 and the fail-over at 450. The division is
    // in whole seconds, so a run of 5 seconds has them at 2 and 3.
    const auto killAt = started + options.duration / 2;
    const auto failOverAt = started + options.duration * 3 / 4;
    const auto endAt = started + options.duration;
    bool killed = false;
    bool failedOver = false;
    std::size_t peakFirst = 0;
    std::uint64_t acknowledgedAtKill = 0;
    double downSeconds = 0;
    auto progress = [&](const char* what) {
        // Both counters are taken in one task on the loop, so they belong to the same moment.
        auto [acknowledged, connects] = onLoop(io, [&] { return std::pair(totals.acknowledged, totals.connects); });
        server.sample();
        std::cout << "  " << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count()
                  << " s: " << what << " acknowledged " << acknowledged << ", connections opened " << connects
                  << ", server RSS " << static_cast<int>(mib(server.residentBytes())) << " MiB\n"
                  << std::flush;
    };
    auto nextReport = started + std::chrono::seconds(30);
    while (Clock::now() < endAt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        server.sample();
        if (!killed && Clock::now() >= killAt) {
            progress("before kill -9:");
            acknowledgedAtKill = onLoop(io, [&] { return totals.acknowledged; });
            victim.stop(SIGKILL);
            // Read after the stop, which takes a last sample of the victim. With a single node
            // that is this very server, so the figure covers the first process up to its end, and
            // the reset leaves the next one to be measured alone.
            peakFirst = server.peakBytes();
            server.resetPeak();
            const auto down = Clock::now();
            // Two seconds without a server, long enough at the default interval for each user to
            // write about one message offline and to see reconnects fail. The pause is included in
            // the reported down time.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            victim.start(victim.port());
            downSeconds = std::chrono::duration<double>(Clock::now() - down).count();
            killed = true;
            progress("restarted:");
        }
        if (pg && !failedOver && Clock::now() >= failOverAt) {
            progress("before the primary's kill -9:");
            pg->failOver();
            failedOver = true;
            progress("standby promoted:");
        }
        if (Clock::now() >= nextReport) {
            progress("");
            nextReport += std::chrono::seconds(30);
        }
    }

    // Drain: no new messages; every queued write acknowledged, then every delivery in.
    onLoop(io, [&] {
        for (auto& user : users)
            user->stopSending();
        return 0;
    });
    const auto drainUntil = Clock::now() + std::chrono::seconds(120);
    // Waits up to two minutes, since a user may still have to reconnect and resend. Messages left
    // after that are reported as never acknowledged.
    while (Clock::now() < drainUntil && !onLoop(io, [&] {
               return std::all_of(users.begin(), users.end(), [](auto& u) { return u->allAcknowledged(); });
           }))
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // What every group's members should have seen: the acknowledged keys of all its members.
    auto undelivered = [&] {
        // Acknowledged is not yet delivered, so this counts each missing pair of member and
        // message: one message that two members haven't seen gives 2. Main repeats it until it
        // reaches 0 or the time is up.
        return onLoop(io, [&] {
            std::vector<std::set<std::string>> expected(static_cast<std::size_t>(options.groups));
            for (auto& user : users)
                expected[static_cast<std::size_t>(user->group())].insert(user->acknowledgedKeys().begin(),
                                                                         user->acknowledgedKeys().end());
            std::uint64_t missing = 0;
            for (auto& user : users)
                for (const auto& key : expected[static_cast<std::size_t>(user->group())])
                    missing += user->seen().count(key) == 0;
            return missing;
        });
    };
    // Measured from the same deadline as the drain plus 30 seconds, so time the drain didn't use
    // is available here.
    while (Clock::now() < drainUntil + std::chrono::seconds(30) && undelivered() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.sample();
    const std::size_t peakSecond = server.peakBytes();

    struct Counts {
        std::uint64_t unacknowledged = 0, received = 0, undelivered = 0, duplicatedDeliveries = 0, changed = 0,
                      snapshotsAgain = 0;
        // The acknowledged keys per group, copied out so that they can be compared with the stored
        // messages after the users are closed.
        std::vector<std::set<std::string>> expected;
    };
    // Everything is gathered in one task, so no delivery can come in between two of the figures.
    // The expected keys of all groups must be complete before any user is checked against them,
    // hence the two passes.
    const Counts counts = onLoop(io, [&] {
        Counts c;
        c.expected.resize(static_cast<std::size_t>(options.groups));
        for (auto& user : users) {
            // Adds one for each user with a write still waiting, however many such writes it has.
            c.unacknowledged += !user->allAcknowledged();
            c.expected[static_cast<std::size_t>(user->group())].insert(user->acknowledgedKeys().begin(),
                                                                       user->acknowledgedKeys().end());
        }
        for (auto& user : users) {
            const auto& expected = c.expected[static_cast<std::size_t>(user->group())];
            std::set<std::pair<std::string, std::int64_t>> messages;
            for (const auto& [key, message] : user->seen()) {
                // Only acknowledged messages count as received. One that was seen but never
                // acknowledged is left out, which keeps the number comparable with the expected
                // deliveries.
                c.received += expected.count(key);
                // Two keys that both show sequence 7 of the same sender are one message stored
                // twice over, and the second adds 1. Resending under the same key is what should
                // keep this at zero.
                if (!messages.insert(message).second)
                    ++c.duplicatedDeliveries; // one message shown under two keys
            }
            for (const auto& key : expected)
                c.undelivered += user->seen().count(key) == 0;
            c.changed += user->changedValues();
            c.snapshotsAgain += user->snapshotsAgain();
        }
        for (auto& user : users)
            user->close();
        return c;
    });

    // What the server stored, read back as the operator.
    std::uint64_t notStored = 0, storedTwice = 0, stored = 0;
    for (int g = 0; g < options.groups; ++g) {
        auto reply = httpRequest(port, bhttp::verb::get,
                                 "/soak/groups/g" + std::to_string(g) + "/messages.json?auth=" + operatorToken, "");
        // A reply that isn't a JSON object leaves the key set empty, so every message expected in
        // that group counts as not stored.
        const json value = json::parse(reply.body, nullptr, false);
        std::set<std::pair<std::string, std::int64_t>> messages;
        std::set<std::string> keys;
        if (value.is_object())
            for (const auto& [key, message] : value.items()) {
                keys.insert(key);
                ++stored;
                if (message.is_object()
                    && !messages.insert({message.value("from", ""), message.value("seq", std::int64_t{-1})}).second)
                    ++storedTwice;
            }
        for (const auto& key : counts.expected[static_cast<std::size_t>(g)])
            notStored += keys.count(key) == 0;
    }

    // The loop must have ended before the totals are read directly below. stop makes run return
    // even if handlers are still waiting.
    guard.reset();
    io.stop();
    loop.join();
    server.stop(SIGTERM);

    // Each message is expected once per member, the sender included: a group of 5 with 300
    // acknowledged messages adds 1500.
    std::uint64_t expectedDeliveries = 0;
    for (int i = 0; i < options.users; ++i)
        expectedDeliveries += counts.expected[static_cast<std::size_t>(i % options.groups)].size();
    // A sum of faults, not of messages: one that is missing from the store and from all 5 members
    // of its group adds 6. It is zero only if all three parts are.
    const std::uint64_t lost = notStored + counts.undelivered + counts.unacknowledged;
    const std::uint64_t duplicated = storedTwice + counts.duplicatedDeliveries + counts.changed;
    const std::size_t peak = std::max(peakFirst, peakSecond);

    std::cout << "\nresults\n"
              << "  messages sent (acknowledged):   " << totals.acknowledged << " (" << acknowledgedAtKill
              << " before the kill -9)\n"
              << "  messages stored:                " << stored << "\n"
              << "  messages received:              " << counts.received << " deliveries of " << expectedDeliveries
              << " expected (every message to every member of its group)\n"
              << "  lost:                           " << lost << " (not stored " << notStored << ", not delivered "
              << counts.undelivered << ", never acknowledged " << counts.unacknowledged << ")\n"
              << "  duplicated:                     " << duplicated << " (stored twice " << storedTwice
              << ", shown under two keys " << counts.duplicatedDeliveries << ", changed after delivery "
              << counts.changed << ")\n"
              << "  writes refused:                 " << totals.writeErrors << ", auth refused " << totals.authFailures
              << ", listens cancelled " << totals.cancels << "\n"
              << "  connections opened:             " << totals.connects << " (" << totals.disconnects
              << " dropped), writes resent after reconnect " << totals.resent << ", listen snapshots after reconnect "
              << counts.snapshotsAgain << "\n"
              << "  server down for:                " << downSeconds << " s (kill -9 to listening again)\n"
              << "  sign-ups:                       " << signUpSeconds << " s, server peak during them "
              << mib(signUpPeakBytes) << " MiB (password hashing)\n"
              << "  server peak memory:             " << mib(peak) << " MiB while messaging (first run "
              << mib(peakFirst) << ", after restart " << mib(peakSecond) << "); idle after start " << mib(idleBytes)
              << " MiB; peak/idle " << (idleBytes ? static_cast<double>(peak) / static_cast<double>(idleBytes) : 0.0)
              << "\n";
    // A refused write fails the run even when nothing was lost. Refused auths and cancelled
    // listens are only printed; they affect the result through the messages those users then miss.
    return lost == 0 && duplicated == 0 && totals.writeErrors == 0 ? 0 : 1;
}
