#pragma once
// An AuthService on a temporary data folder with a clock the test moves, and helpers that call it
// with HttpRequest values as the network layer would.

#include "GoogleTestIssuer.h"

#include "server/auth/AuthService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace quorrel::test {

struct Reply {
    int status = 0;
    nlohmann::json body;

    // The error code of an error reply ("EMAIL_EXISTS"), or "" for a success.
    [[nodiscard]] std::string errorMessage() const;
};

class AuthServiceFixture : public ::testing::Test {
protected:
    static constexpr const char* kClientId = "test-web-client.apps.example";

    AuthServiceFixture();
    ~AuthServiceFixture() override;

    // Builds (or rebuilds, on the same data folder) the service with the current settings.
    void startService();

    Reply call(const std::string& method, const nlohmann::json& body, const std::string& peer = "10.0.0.1");
    Reply refresh(const std::string& refreshToken);
    server::http::HttpResponse get(const std::string& path, const std::multimap<std::string, std::string>& query);
    // A form POST (application/x-www-form-urlencoded `formBody`), as a browser sends a page's form.
    server::http::HttpResponse postForm(const std::string& path, const std::string& formBody);

    // Signs up and returns the reply body (idToken, refreshToken, localId).
    nlohmann::json signUp(const std::string& email, const std::string& password = "secreto1");
    // The one-time code in the newest mail of the mail folder.
    std::string newestMailCode() const;
    std::string newestMailText() const;
    // How many mails the mail folder holds.
    std::size_t mailCount() const;

    void advanceClock(std::chrono::seconds by) { _offset += by.count(); }

    std::filesystem::path dataDir;
    server::auth::AuthSettings settings;
    GoogleTestIssuer google;
    std::unique_ptr<server::auth::AuthService> service;

private:
    std::atomic<long long> _offset{0};
};

} // namespace quorrel::test
