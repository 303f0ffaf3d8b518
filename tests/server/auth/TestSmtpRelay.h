#pragma once
// Stands in for an SMTP relay on loopback: plain SMTP without STARTTLS or AUTH (a local anonymous
// relay), keeping the envelope and text of every mail it accepts. It can refuse recipients, and it
// records any attempt to log in (which must never happen over a connection that is not encrypted).
//
// Thread-safety: serves on a thread of its own; the accessors may be called from the test.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorrel::test {

struct RelayedMail {
    std::string from; // MAIL FROM path, e.g. "<no-reply@localhost>"
    std::vector<std::string> recipients;
    std::string data; // the message as sent after DATA, without the final "."
};

class TestSmtpRelay {
public:
    TestSmtpRelay();
    ~TestSmtpRelay();
    TestSmtpRelay(const TestSmtpRelay&) = delete;
    TestSmtpRelay& operator=(const TestSmtpRelay&) = delete;

    [[nodiscard]] std::uint16_t port() const;
    void setRefuseRecipients(bool refuse);

    [[nodiscard]] std::vector<RelayedMail> mails() const;
    [[nodiscard]] bool loginAttempted() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace quorrel::test
