#pragma once
// The service's endpoints. Each takes the parsed request body and returns the reply body, or
// throws RestError; AuthService routes to them and turns errors into replies.

#include "server/auth/AuthContext.h"
#include "server/http/HttpMessage.h"

#include <nlohmann/json.hpp>

namespace quorrel::server::auth {

using Json = nlohmann::json;

// Sign-in endpoints (SignInEndpoints.cpp).
[[nodiscard]] Json signUp(AuthContext& context, const Json& body, const http::HttpRequest& request);
[[nodiscard]] Json signInWithPassword(AuthContext& context, const Json& body, const http::HttpRequest& request);
[[nodiscard]] Json signInWithIdp(AuthContext& context, const Json& body);

// The refusals of signUp / signInWithPassword that need no hash (missing fields, a weak password,
// throttled addresses and accounts), thrown as RestError; run before a request waits for a hash.
void screenSignUp(AuthContext& context, const Json& body, const http::HttpRequest& request);
void screenPasswordSignIn(AuthContext& context, const Json& body, const http::HttpRequest& request);

// Throws WEAK_PASSWORD for a password of fewer than 6 characters (code points).
void checkNewPassword(const std::string& password);

// Account endpoints (AccountEndpoints.cpp).
[[nodiscard]] Json lookup(AuthContext& context, const Json& body);
[[nodiscard]] Json update(AuthContext& context, const Json& body);
[[nodiscard]] Json sendOobCode(AuthContext& context, const Json& body);
// Deletes the caller's account; needs a sign-in of the last five minutes.
[[nodiscard]] Json deleteAccount(AuthContext& context, const Json& body);

// The secure-token refresh, with the form fields of the request (TokenEndpoint.cpp).
[[nodiscard]] Json refreshToken(AuthContext& context, const std::map<std::string, std::string>& form);

// E-mail verification (EmailVerification.cpp): the page that verification links open, and the
// step it shares with accounts:update's oobCode.
[[nodiscard]] http::HttpResponse verificationPage(AuthContext& context, const http::HttpRequest& request);
// Marks the code's address verified; throws INVALID_OOB_CODE or EXPIRED_OOB_CODE.
Account applyVerificationCode(AuthContext& context, const std::string& code);
// Makes a code, stores its hash and mails the link.
void sendVerificationMail(AuthContext& context, const Account& account);

} // namespace quorrel::server::auth
