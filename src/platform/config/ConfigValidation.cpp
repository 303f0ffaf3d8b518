/*
 * Judges single configuration strings; the text returned is worded to follow a setting's name in
 * an error. The address checks share checkAddress and differ in the schemes they pass and in
 * whether they let an empty value through first.
 */
#include "platform/config/ConfigValidation.h"

#include "cipher/EncryptionUtil.h"
#include "common/Log.h"

#include <QUrl>

#include <regex>

namespace quorrel::config {
namespace {

std::optional<std::string> checkAddress(const std::string& value, std::initializer_list<const char*> schemes)
{
    QUrl url(QString::fromStdString(value), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return "not a valid address";
    // An empty list accepts any scheme and skips the host test, since a store's own address need
    // not have a host.
    if (schemes.size() == 0)
        return std::nullopt;
    // QUrl gives the scheme in lower case, so "HTTPS" in the value matches too. The list must
    // therefore be written in lower case.
    for (const char* scheme : schemes)
        if (url.scheme() == QLatin1String(scheme))
            return url.host().isEmpty() ? std::optional<std::string>("the address has no host") : std::nullopt;
    std::string allowed;
    for (const char* scheme : schemes)
        allowed += (allowed.empty() ? "" : ", ") + std::string(scheme);
    return "the address must use " + allowed;
}

} // namespace

std::optional<std::string> CheckCipherKey(const std::string& value)
{
    if (EncryptionUtil::IsValidKey(value))
        return std::nullopt;
    return "must be 32 ASCII letters or digits";
}

std::optional<std::string> CheckGoogleClientId(const std::string& value)
{
    // Compiled once, as building a regex is costly. regex_match must cover the whole string, so
    // text before or after the id makes it fail.
    static const std::regex pattern("[0-9]+-[a-z0-9]+\\.apps\\.googleusercontent\\.com");
    if (value.empty() || std::regex_match(value, pattern))
        return std::nullopt;
    return "not an OAuth web client id (<number>-<id>.apps.googleusercontent.com)";
}

std::optional<std::string> CheckWebAddress(const std::string& value) { return checkAddress(value, {"http", "https"}); }

std::optional<std::string> CheckOptionalWebAddress(const std::string& value)
{
    return value.empty() ? std::nullopt : CheckWebAddress(value);
}

std::optional<std::string> CheckAnyAddress(const std::string& value)
{
    return value.empty() ? std::nullopt : checkAddress(value, {});
}

std::optional<std::string> CheckServerUrl(const std::string& value)
{
    return value.empty() ? std::nullopt : checkAddress(value, {"http", "https", "ws", "wss"});
}

std::optional<std::string> CheckPackageId(const std::string& value)
{
    // The final + requires at least one dot: "org.example" passes, while "app" and "org.2go" fail
    // because each part must begin with a letter.
    static const std::regex pattern("[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+");
    if (std::regex_match(value, pattern))
        return std::nullopt;
    return "not a package identifier (like org.example.app)";
}

std::optional<std::string> CheckOptionalToken(const std::string& value)
{
    // Bytes above 0x7f fail on either kind of char: as negative numbers they fall below 0x21, as
    // positive ones they exceed 0x7e. An empty value never enters the loop and passes.
    for (char c : value)
        if (c < 0x21 || c > 0x7e)
            return "must be printable ASCII without spaces";
    return std::nullopt;
}

std::optional<std::string> CheckLogLevel(const std::string& value)
{
    if (quorrel::log::parseLevel(value))
        return std::nullopt;
    return "must be debug, info, warning or error";
}

} // namespace quorrel::config
