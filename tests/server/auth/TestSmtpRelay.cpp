/*
 * Runs a small SMTP server on the loopback interface and keeps the mails it receives for tests to
 * inspect. A single background thread accepts a connection, serves its whole session with blocking
 * reads and writes, and only then accepts the next. The test's thread changes the relay's
 * behaviour and reads its results through a mutex shared with that session. The first accept must
 * be queued before the thread starts, and the thread is joined before the state it uses is
 * destroyed.
 */
#include "TestSmtpRelay.h"

#include <utility> // before Asio (g++ 12 with Boost 1.74)

#include <boost/asio.hpp>

#include <algorithm>
#include <mutex>
#include <thread>

namespace quorrel::test {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct TestSmtpRelay::Impl {
    asio::io_context io;
    // Port 0 lets the system pick a free port, so tests running side by side don't collide. The
    // acceptor uses io, which must therefore be declared before it.
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::thread thread;

    // Guards the three members below, which the session and the test's thread both use. The mail
    // being received is local to the session and needs no lock until it is added to the list.
    mutable std::mutex mutex;
    bool refuseRecipients = false;
    bool loginAttempted = false;
    std::vector<RelayedMail> mails;

    // Each accepted connection queues the next accept after its session ends, which keeps the
    // io_context supplied with work. An accept error breaks the chain and lets run() return.
    void acceptNext()
    {
        acceptor.async_accept([this](boost::system::error_code error, tcp::socket socket) {
            if (error)
                return;
            serve(socket);
            acceptNext();
        });
    }

    // One SMTP session, synchronously: clients send one mail per connection.
    void serve(tcp::socket& socket)
    {
        // Shared by every read and write of the session, so a client that disconnects ends the
        // loop without an exception.
        boost::system::error_code error;
        // Lives as long as the session because read_until may take in more than one line; the
        // surplus stays here for the next readLine.
        asio::streambuf input;
        const auto say = [&](const std::string& line) { asio::write(socket, asio::buffer(line + "\r\n"), error); };
        const auto readLine = [&] {
            asio::read_until(socket, input, "\r\n", error);
            std::istream stream(&input);
            std::string line;
            std::getline(stream, line);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        };
        // Takes a copy to upper-case, so commands match in any case while the addresses in the
        // original line stay as sent.
        const auto startsWith = [](std::string line, const char* verb) {
            std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::toupper(c); });
            return line.starts_with(verb);
        };

        RelayedMail mail;
        say("220 relay.test ESMTP ready");
        while (!error) {
            const std::string line = readLine();
            if (error)
                return;
            if (startsWith(line, "EHLO")) {
                // The hyphen after 250 marks a reply that continues, the space on the next line
                // its end. Neither STARTTLS nor AUTH is offered, which the test of unencrypted
                // logins depends on.
                say("250-relay.test");
                say("250 8BITMIME");
            } else if (startsWith(line, "HELO")) {
                say("250 relay.test");
            } else if (startsWith(line, "AUTH")) {
                std::lock_guard lock(mutex);
                // Noted before the refusal, so even a rejected attempt shows up in
                // loginAttempted().
                loginAttempted = true;
                say("504 5.5.4 AUTH not offered");
            } else if (startsWith(line, "MAIL FROM:")) {
                mail.from = line.substr(10);
                say("250 2.1.0 OK");
            } else if (startsWith(line, "RCPT TO:")) {
                std::lock_guard lock(mutex);
                if (refuseRecipients) {
                    say("550 5.1.1 Mailbox unavailable");
                } else {
                    mail.recipients.push_back(line.substr(8));
                    say("250 2.1.5 OK");
                }
            } else if (startsWith(line, "DATA")) {
                say("354 End data with <CR><LF>.<CR><LF>");
                // A line holding a single dot ends the mail. Senders double a leading dot to avoid
                // this, so "..x" is stored as ".x".
                for (std::string text = readLine(); !error && text != "."; text = readLine())
                    mail.data += (text.starts_with("..") ? text.substr(1) : text) + "\r\n";
                std::lock_guard lock(mutex);
                // Stored before the reply goes out, so a client that has seen the 250 can rely on
                // mails() containing its mail.
                mails.push_back(mail);
                say("250 2.0.0 Queued");
            } else if (startsWith(line, "QUIT")) {
                say("221 2.0.0 Bye");
                return;
            } else if (startsWith(line, "RSET") || startsWith(line, "NOOP")) {
                say("250 OK");
            } else {
                say("502 5.5.2 Command not recognized");
            }
        }
    }
};

TestSmtpRelay::TestSmtpRelay() : _impl(std::make_unique<Impl>())
{
    // run() returns at once when nothing is queued, so this has to come before the thread starts.
    _impl->acceptNext();
    _impl->thread = std::thread([this] { _impl->io.run(); });
}

TestSmtpRelay::~TestSmtpRelay()
{
    // stop() doesn't interrupt a handler that is already running, so join() waits for an open
    // session to end. Clients must have closed their connection by then.
    _impl->io.stop();
    _impl->thread.join();
}

// Asks the bound socket, since the port requested was 0.
std::uint16_t TestSmtpRelay::port() const { return _impl->acceptor.local_endpoint().port(); }

void TestSmtpRelay::setRefuseRecipients(bool refuse)
{
    // The flag is read at each RCPT TO, so a change applies from the next recipient on.
    std::lock_guard lock(_impl->mutex);
    _impl->refuseRecipients = refuse;
}

std::vector<RelayedMail> TestSmtpRelay::mails() const
{
    std::lock_guard lock(_impl->mutex);
    // Returns a copy made under the lock, which the caller can keep while further mails arrive.
    return _impl->mails;
}

bool TestSmtpRelay::loginAttempted() const
{
    std::lock_guard lock(_impl->mutex);
    return _impl->loginAttempted;
}

} // namespace quorrel::test
