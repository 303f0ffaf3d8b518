/*
 * Handles password sign-up, password sign-in and sign-in with a Google ID token, turning a parsed
 * JSON body into a JSON reply. Refusals leave as exceptions, so a handler that returns has
 * succeeded. The two password paths first run a screen that checks fields and throttling, before
 * the account store is read or a password is hashed. All three paths end by starting a session for
 * the stored account and adding its fields to the reply. Throttle counters and the store are
 * shared through AuthContext.
 */
#include "server/auth/Endpoints.h"

#include "server/auth/AccountJson.h"
#include "server/auth/FormBody.h"
#include "server/auth/Jws.h"
#include "server/auth/PeerAddress.h"
#include "server/auth/RestError.h"
#include "server/auth/Secrets.h"

#include "common/Log.h"

#include <algorithm>

namespace quorrel::server::auth {

namespace {

// The number is repeated in the WEAK_PASSWORD text in checkNewPassword, so change both together.
constexpr std::size_t kMinPasswordLength = 6;

// The password is returned exactly as sent, with no trimming, because hashing and verifying must
// see the same bytes.
std::string requiredPassword(const Json& body)
{
    std::string password = stringField(body, "password");
    if (password.empty())
        throw RestError{"MISSING_PASSWORD"};
    return password;
}

// Characters as people count them: code points (the body is valid UTF-8, the JSON parser saw to it).
std::size_t codePoints(const std::string& text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes gives one per
    // code point. "ñandú" is 7 bytes but counts as 5, which is below the minimum of 6.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

// Returns the normalized address, not the text as sent. Lookups, stored rows and "account:"
// throttle keys all use this form, so different spellings that normalize alike reach the same
// account and the same counter.
std::string requiredEmail(const Json& body)
{
    const std::string text = stringField(body, "email");
    if (text.empty())
        throw RestError{"MISSING_EMAIL"};
    auto email = normalizedEmail(text);
    if (!email)
        throw RestError{"INVALID_EMAIL"};
    return *email;
}

std::string addressKey(const http::HttpRequest& request)
{
    return "address:" + throttleKeyForAddress(request.remoteAddress);
}

// Applies to passwords being set. Sign-in calls requiredPassword alone, so an existing password
// shorter than the current minimum would still be accepted.
void checkNewPassword(const std::string& password)
{
    if (codePoints(password) < kMinPasswordLength)
        throw RestError{"WEAK_PASSWORD : Password should be at least 6 characters"};
}

// Records no attempt itself; signUp does that after this passes. A body with a missing or invalid
// field is therefore refused without counting against the address.
void screenSignUp(AuthContext& context, const Json& body, const http::HttpRequest& request)
{
    (void)requiredEmail(body);
    // requiredPassword runs first, so an empty password is reported as MISSING_PASSWORD and not as
    // a weak one.
    checkNewPassword(requiredPassword(body));
    if (context.addressSignUps.blocked(addressKey(request), context.clock()))
        throw tooManyAttemptsError();
}

// Two counters are consulted and either one blocks: failures against this account from whatever
// address, and failures from this address against whatever account. Failures are recorded in
// signInWithPassword, not here.
void screenPasswordSignIn(AuthContext& context, const Json& body, const http::HttpRequest& request)
{
    const std::string email = requiredEmail(body);
    // Called only for its exception; the password itself is not needed to decide about throttling.
    requiredPassword(body);
    const auto now = context.clock();
    if (context.accountFailures.blocked("account:" + email, now)
        || context.addressFailures.blocked(addressKey(request), now))
        throw tooManyAttemptsError();
}

Json signUp(AuthContext& context, const Json& body, const http::HttpRequest& request)
{
    screenSignUp(context, body, request);
    const std::string email = requiredEmail(body);
    const std::string password = requiredPassword(body);
    // Counted before the address is looked at, so that probing for taken addresses counts too.
    context.addressSignUps.recordFailure(addressKey(request), context.clock());
    // This early lookup spares the cost of a hash for a taken address. It does not reserve the
    // address: insert below has the final word.
    if (context.store.findByEmail(email))
        throw RestError{"EMAIL_EXISTS"};

    Account account;
    account.uid = randomAccountId();
    account.email = email;
    account.passwordHash = context.hasher.hash(password);
    account.displayName = stringField(body, "displayName");
    // One clock reading fills all three times, so a new account's creation, first login and
    // password change carry the same value.
    account.createdAtMs = account.lastLoginAtMs = account.passwordUpdatedAtMs = context.nowMs();
    if (!context.store.insert(account))
        throw RestError{"EMAIL_EXISTS"}; // created by a concurrent request
    log::info("Account created: " + account.uid);

    Json reply = {{"kind", "identitytoolkit#SignupNewUserResponse"}, {"localId", account.uid}, {"email", email}};
    addSessionFields(reply, context.startSession(account, "password"));
    return reply;
}

Json signInWithPassword(AuthContext& context, const Json& body, const http::HttpRequest& request)
{
    const std::string email = requiredEmail(body);
    const std::string password = requiredPassword(body);
    // Read once, so both failure records and the last login time of this request share one
    // instant.
    const auto now = context.clock();
    const std::string accountKey = "account:" + email;
    const std::string peerKey = addressKey(request);
    // Checked before hashing, so a flood of guesses costs us nothing.
    screenPasswordSignIn(context, body, request);

    auto account = context.store.findByEmail(email);
    // An account without a password hash, such as one created through Google, counts as unknown
    // here. It is verified against the decoy hash and, without enumeration protection, answered
    // with EMAIL_NOT_FOUND.
    const bool known = account && account->passwordHash;
    // An unknown address takes as long as a wrong password, so timing does not tell them apart.
    const bool matches = context.hasher.verify(known ? *account->passwordHash : context.hasher.decoyHash(), password);
    // The test of known matters even when matches is true: a password that happened to fit the
    // decoy hash must not sign anyone in.
    if (!known || !matches) {
        context.accountFailures.recordFailure(accountKey, now);
        context.addressFailures.recordFailure(peerKey, now);
        log::info("Failed sign-in from " + request.remoteAddress);
        if (context.settings.emailEnumerationProtection)
            throw RestError{"INVALID_LOGIN_CREDENTIALS"};
        throw RestError{known ? "INVALID_PASSWORD" : "EMAIL_NOT_FOUND"};
    }
    // Checked only after the password has matched, so a caller without the password does not learn
    // that the account is disabled. This refusal neither adds a failure nor clears the earlier
    // ones.
    if (account->disabled)
        throw userDisabledError();

    // Only the account's counter is reset. The address counter stays, so one successful sign-in
    // does not wipe out failures from the same address against other accounts.
    context.accountFailures.clear(accountKey);
    account->lastLoginAtMs = toMilliseconds(now);
    context.store.update(*account);
    Json reply = {{"kind", "identitytoolkit#VerifyPasswordResponse"},
                  {"localId", account->uid},
                  {"email", account->email},
                  {"displayName", account->displayName},
                  {"registered", true}};
    addSessionFields(reply, context.startSession(*account, "password"));
    return reply;
}

namespace {

// Signs in the Google account's own account, links it to the account with the same verified
// address, or creates one.
std::pair<Account, bool> accountForGoogle(AuthContext& context, const GoogleIdentity& google)
{
    // The subject is tried before the address, so a linked account is still found after its Google
    // address changes. The second value of the pair tells whether the account was created just
    // now.
    if (auto linked = context.store.findByGoogleSubject(google.subject))
        return {*linked, false};
    const auto email = normalizedEmail(google.email);
    if (email) {
        if (auto existing = context.store.findByEmail(*email)) {
            // An address Google has not verified proves no ownership, so it may not be linked to
            // the existing account.
            if (!google.emailVerified)
                throw RestError{"EMAIL_EXISTS"};
            // Someone may have registered this address without owning it: an unverified account
            // loses its password and sessions before the owner's Google account takes it over.
            if (!existing->emailVerified) {
                existing->passwordHash.reset();
                context.endSessions(*existing);
            }
            existing->googleSubject = google.subject;
            existing->emailVerified = true;
            if (existing->displayName.empty())
                existing->displayName = google.name;
            context.store.update(*existing);
            return {*existing, false};
        }
    }
    Account account;
    account.uid = randomAccountId();
    // Without a usable address the account is still created, with an empty email, and is found
    // again by its Google subject.
    account.email = email.value_or(std::string());
    // Both parts are needed: Google's flag says nothing about an address that could not be
    // normalized and so was not stored.
    account.emailVerified = email && google.emailVerified;
    account.displayName = google.name;
    account.googleSubject = google.subject;
    account.createdAtMs = context.nowMs();
    // False when another request has just taken the same address or Google subject.
    if (!context.store.insert(account))
        throw RestError{"EMAIL_EXISTS"};
    log::info("Account created with Google: " + account.uid);
    return {account, true};
}

} // namespace

Json signInWithIdp(AuthContext& context, const Json& body)
{
    // postBody is a form-encoded string inside the JSON body, so it needs a second parse.
    const auto form = parseFormBody(stringField(body, "postBody"));
    auto provider = form.find("providerId");
    if (provider == form.end() || provider->second != "google.com")
        throw RestError{"INVALID_PROVIDER_ID : Only google.com is supported"};
    auto idToken = form.find("id_token");
    if (idToken == form.end() || idToken->second.empty())
        throw RestError{"INVALID_IDP_RESPONSE : A Google id_token is required"};

    auto verified = context.google.verify(idToken->second);
    // verify yields either a problem or an identity; once the problem is ruled out, the std::get
    // below cannot throw.
    if (const auto* problem = std::get_if<GoogleTokenProblem>(&verified))
        throw RestError{"INVALID_IDP_RESPONSE : " + problem->detail};
    const auto& google = std::get<GoogleIdentity>(verified);

    auto [account, isNew] = accountForGoogle(context, google);
    if (account.disabled)
        throw userDisabledError();
    // Set here for new and existing accounts alike, since accountForGoogle does not touch the last
    // login time.
    account.lastLoginAtMs = context.nowMs();
    context.store.update(account);

    // Sent as a string holding JSON, hence the dump() below, not as a nested object.
    Json rawUserInfo = {{"sub", google.subject},
                        {"email", google.email},
                        {"email_verified", google.emailVerified},
                        {"name", google.name}};
    Json reply = {{"kind", "identitytoolkit#VerifyAssertionResponse"},
                  {"federatedId", "https://accounts.google.com/" + google.subject},
                  {"providerId", "google.com"},
                  {"localId", account.uid},
                  {"email", account.email},
                  {"emailVerified", account.emailVerified},
                  {"displayName", account.displayName},
                  {"fullName", google.name},
                  {"rawUserInfo", rawUserInfo.dump()},
                  {"isNewUser", isNew}};
    addSessionFields(reply, context.startSession(account, "google.com"));
    return reply;
}

} // namespace quorrel::server::auth
