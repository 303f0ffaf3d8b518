#pragma once
// Checks Google ID tokens offline: RS256 signature against the keys of a JWKS file, `aud` one of the
// accepted client ids, `iss` a Google issuer, not expired. The file is read again when it changes,
// so an operator can update Google's keys without a restart.
//
// Thread-safety: thread-safe.

#include "server/auth/Clock.h"
#include "server/auth/RsaKey.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorrel::server::auth {

struct GoogleIdentity {
    std::string subject; // `sub`, the Google account's stable id
    std::string email;
    bool emailVerified = false;
    std::string name;
    nlohmann::json claims;
};

// Why a token was refused, in the words of the INVALID_IDP_RESPONSE detail.
struct GoogleTokenProblem {
    std::string detail;
};

class GoogleIdTokenVerifier {
public:
    GoogleIdTokenVerifier(std::filesystem::path keysFile, std::vector<std::string> clientIds, Clock clock);

    [[nodiscard]] std::variant<GoogleIdentity, GoogleTokenProblem> verify(std::string_view idToken);

private:
    void reloadKeysIfChanged();

    std::filesystem::path _keysFile;
    std::vector<std::string> _clientIds;
    Clock _clock;
    std::mutex _mutex;
    std::filesystem::file_time_type _loadedAt{};
    std::map<std::string, PkeyPtr> _keys; // by kid
};

} // namespace quorrel::server::auth
