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
// The request's "email", lower case; throws MISSING_EMAIL or INVALID_EMAIL.
[[nodiscard]] std::string requiredEmail(const Json& body);
// The throttles' key for the request's peer address.
[[nodiscard]] std::string addressKey(const http::HttpRequest& request);

// Account endpoints (AccountEndpoints.cpp).
[[nodiscard]] Json lookup(AuthContext& context, const Json& body);
[[nodiscard]] Json update(AuthContext& context, const Json& body);
[[nodiscard]] Json sendOobCode(AuthContext& context, const Json& body, const http::HttpRequest& request);
// Deletes the caller's account; needs a sign-in of the last five minutes.
[[nodiscard]] Json deleteAccount(AuthContext& context, const Json& body);

// The secure-token refresh, with the form fields of the request (TokenEndpoint.cpp).
[[nodiscard]] Json refreshToken(AuthContext& context, const std::map<std::string, std::string>& form);

// The mailed links (AccountLinks.cpp). Each makes a one-time code of the purpose
// (kVerifyEmailPurpose, kPasswordResetPurpose), stores its hash and mails the link; throws
// EMAIL_SEND_FAILED when the mail could not be handed over.
void sendVerificationMail(AuthContext& context, const Account& account);
void sendPasswordResetMail(AuthContext& context, const Account& account);
// Counts one more mail of the purpose to `email` (and, given, from the request's peer address);
// throws TOO_MANY_ATTEMPTS_TRY_LATER, counting nothing, when either had too many in the window.
void countAccountMail(AuthContext& context, const std::string& purpose, const std::string& email,
                      const http::HttpRequest* request = nullptr);

// E-mail verification (EmailVerification.cpp): the page that verification links open, and the
// step it shares with accounts:update's oobCode.
[[nodiscard]] http::HttpResponse verificationPage(AuthContext& context, const http::HttpRequest& request);
// Marks the code's address verified; throws INVALID_OOB_CODE or EXPIRED_OOB_CODE.
Account applyVerificationCode(AuthContext& context, const std::string& code);

// Password reset (PasswordReset.cpp): sendOobCode's PASSWORD_RESET, accounts:resetPassword, and the
// page that reset links open (a form, GET to show it and POST to send it).
[[nodiscard]] Json requestPasswordReset(AuthContext& context, const Json& body, const http::HttpRequest& request);
[[nodiscard]] Json resetPassword(AuthContext& context, const Json& body);
[[nodiscard]] http::HttpResponse passwordResetPage(AuthContext& context, const http::HttpRequest& request);
// Whether the request (accounts:resetPassword or the page's POST) will hash a new password: only
// one with an acceptable password and a live code waits for a hash.
[[nodiscard]] bool passwordResetNeedsHash(AuthContext& context, const http::HttpRequest& request);
// The page's answer to a POST that found every hashing thread busy.
[[nodiscard]] http::HttpResponse passwordResetBusyPage();

} // namespace quorrel::server::auth
