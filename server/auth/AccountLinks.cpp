/*
 * Mails the one-time links for address verification and password reset, and limits how many can be
 * asked for. Both senders pass a LinkKind and a lifetime to mailLink, which stores the code's
 * hash, builds the link and hands the composed mail to the outbox. countAccountMail is a separate
 * step that the senders do not call, so a caller has to run it first.
 */
#include "server/auth/Endpoints.h"

#include "server/auth/AccountMails.h"
#include "server/auth/FormBody.h"
#include "server/auth/MailHeaders.h"
#include "server/auth/RestError.h"
#include "server/auth/Secrets.h"

#include "common/Log.h"

namespace quorrel::server::auth {

namespace {

constexpr const char* kActionPath = "/__/auth/action";

// Holds what differs between the two mails, so that mailLink can serve both.
struct LinkKind {
    const char* purpose;
    const char* mode; // the page's `mode` parameter
    const char* what; // for the log line
    MailMessage (*compose)(const AccountMailEnvelope&);
};

void mailLink(AuthContext& context, const Account& account, const LinkKind& kind, std::chrono::seconds lifetime)
{
    const auto now = context.clock();
    // Expired codes are cleared whenever a new one is made, which keeps them from piling up.
    context.store.removeExpiredOobCodes(toMilliseconds(now));
    const std::string code = randomSecret();
    // Only the hash is stored; the code itself goes into the link below. Storing comes before
    // sending, so the link can be used as soon as the mail arrives.
    context.store.addOobCode(secretHash(code),
                             OobCode{account.uid, account.email, toMilliseconds(now + lifetime), kind.purpose});

    const std::string link = context.settings.publicBaseUrl + kActionPath + "?mode=" + kind.mode
        + "&oobCode=" + urlEncode(code) + "&lang=es";
    const MailMessage mail = kind.compose(AccountMailEnvelope{context.settings.mailFrom, account.email,
                                                              rfc5322Date(now), newMessageId(), link, lifetime});
    if (!context.outbox.send(mail))
        throw RestError{"EMAIL_SEND_FAILED : The mail could not be sent", 503};
    if (context.outbox.usesMailFolder())
        log::info(std::string(kind.what) + " mail for " + account.email + " written to the mail folder; link: " + link);
}

} // namespace

void sendVerificationMail(AuthContext& context, const Account& account)
{
    mailLink(context, account, {kVerifyEmailPurpose, "verifyEmail", "Verification", &composeVerificationMail},
             context.settings.oobCodeLifetime);
}

void sendPasswordResetMail(AuthContext& context, const Account& account)
{
    mailLink(context, account, {kPasswordResetPurpose, "resetPassword", "Password reset", &composePasswordResetMail},
             context.settings.passwordResetLifetime);
}

void countAccountMail(AuthContext& context, const std::string& purpose, const std::string& email,
                      const http::HttpRequest* request)
{
    const auto now = context.clock();
    // The purpose is part of the key, so verification mails do not use up the allowance for
    // password resets.
    const std::string accountKey = purpose + ":" + email;
    const std::string peerKey = request != nullptr ? purpose + ":" + addressKey(*request) : std::string();
    // Both limits are checked before either is counted, so a refused request adds to neither.
    if (context.accountMails.blocked(accountKey, now)
        || (request != nullptr && context.addressMails.blocked(peerKey, now))) {
        log::info("Too many " + purpose + " mails asked for"
                  + (request != nullptr ? " from " + request->remoteAddress : std::string()));
        throw tooManyAttemptsError();
    }
    // Despite its name, recordFailure counts here each request let through, before the mail is
    // sent.
    context.accountMails.recordFailure(accountKey, now);
    if (request != nullptr)
        context.addressMails.recordFailure(peerKey, now);
}

} // namespace quorrel::server::auth
