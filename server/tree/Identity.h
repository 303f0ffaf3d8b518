#pragma once
// Who makes a call: nobody signed in, a signed-in user (with the verified token's claims), or
// the operator (the data folder's operator token), who bypasses the rules.
// Plain value type.

#include <string>

#include <nlohmann/json.hpp>

namespace quorrel::server::tree {

struct Identity {
    enum class Kind { Anonymous, User, Operator };

    Kind kind = Kind::Anonymous;
    std::string uid;       // for User
    nlohmann::json claims; // for User: the verified ID token's payload (email, firebase, ...)

    static Identity anonymous() { return {}; }
    static Identity user(std::string uid, nlohmann::json claims)
    {
        return {Kind::User, std::move(uid), std::move(claims)};
    }
    static Identity operatorAccess() { return {Kind::Operator, {}, {}}; }

    [[nodiscard]] bool isOperator() const { return kind == Kind::Operator; }

    // The rules' `auth` variable: null when anonymous, else
    // {"uid": uid, "provider": claims.firebase.sign_in_provider, "token": claims}.
    [[nodiscard]] nlohmann::json authVariable() const
    {
        if (kind != Kind::User)
            return nullptr;
        nlohmann::json provider = claims.is_object() && claims.contains("firebase") && claims["firebase"].is_object()
            ? claims["firebase"].value("sign_in_provider", "")
            : "";
        return {{"uid", uid}, {"provider", provider}, {"token", claims.is_null() ? nlohmann::json::object() : claims}};
    }
};

} // namespace quorrel::server::tree
