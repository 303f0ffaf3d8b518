// quorrelctl accounts: the operator's view of the sign-in service's accounts. Works on the server's
// data folder directly (its SQLite store takes a second writer), so it needs no running server.

#include "CommandGroup.h"

#include "server/app/ServerConfig.h"
#include "server/auth/AuthService.h"

#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace quorrel::ctl {

namespace {

const char* const kUsage = "accounts {list | verify EMAIL | disable EMAIL | enable EMAIL} [--data DIR]";

// Formats a UTC time to the second; the milliseconds are cut off by the integer division. For
// example, 86400999 becomes 86400 and prints as 1970-01-02T00:00:00Z.
std::string dateOf(std::int64_t milliseconds)
{
    // Zero and negative values print as a dash, not as a date in 1970 or earlier.
    if (milliseconds <= 0)
        return "-";
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Joins with commas, adding one only once something has been written: {"a", "b"} gives "a,b". An
// empty list gives "-", so the column still shows a value.
std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ",") + item;
    return out.empty() ? "-" : out;
}

// Opening a folder without a store would make an empty one: a mistyped --data must not.
server::auth::AuthService openStore(const std::filesystem::path& dataDir)
{
    if (!std::filesystem::exists(dataDir / "auth.sqlite"))
        throw std::runtime_error("no sign-in store in " + dataDir.string() + " (give the server's --data folder)");
    return server::auth::AuthService(server::auth::AuthSettings{}, dataDir);
}

void list(const server::auth::AuthService& store)
{
    // The table is built in memory and written in one go, so an exception while listing leaves no
    // half-printed table.
    std::ostringstream out;
    out << "EMAIL\tUID\tVERIFIED\tDISABLED\tPROVIDERS\tDISPLAY NAME\tCREATED\tLAST SIGN-IN\n";
    for (const auto& account : store.listAccounts()) {
        // Fields are separated by tabs, and empty text fields become "-" so that columns stay easy
        // to tell apart.
        out << (account.email.empty() ? "-" : account.email) << '\t' << account.uid << '\t'
            << (account.emailVerified ? "yes" : "no") << '\t' << (account.disabled ? "yes" : "no") << '\t'
            << joined(account.providers) << '\t' << (account.displayName.empty() ? "-" : account.displayName) << '\t'
            << dateOf(account.createdAtMs) << '\t' << dateOf(account.lastLoginAtMs) << '\n';
    }
    WriteOutput(std::nullopt, out.str());
}

} // namespace

int AccountsMain(const Args& input)
{
    // TakeOption erases what it finds, so it needs a copy it may change. Taking --data first lets
    // it stand anywhere: {"--data", "d", "list"} leaves {"list"}.
    Args args = input;
    const auto data = TakeOption(args, "--data");
    const std::filesystem::path dataDir = data ? std::filesystem::path(*data) : server::app::defaultDataDir();
    const auto command = Positional(args, 0);
    if (!command)
        throw UsageError("expected an accounts command");

    if (*command == "list") {
        ExpectAtMost(args, 1, kUsage);
        // The temporary store lives until this whole statement ends, so the reference that list
        // holds stays valid.
        list(openStore(dataDir));
        return 0;
    }
    // The command and the address are checked before the store is opened, so a mistyped command
    // never reaches the accounts.
    const bool verify = *command == "verify";
    const bool disable = *command == "disable";
    const bool enable = *command == "enable";
    if (!verify && !disable && !enable)
        throw UsageError("unknown accounts command: " + *command);
    ExpectAtMost(args, 2, kUsage);
    const auto email = Positional(args, 1);
    if (!email)
        throw UsageError("expected an EMAIL");

    auto store = openStore(dataDir);
    // Exactly one call is made. The last branch can only mean enable, because unknown commands
    // were rejected above; a new command needs its own branch here and in the message below.
    const bool found = verify ? store.verifyEmail(*email)
        : disable             ? store.disableAccount(*email)
                              : store.enableAccount(*email);
    // An unknown address returns 1, whereas main turns a UsageError into 2 and also prints the
    // usage line.
    if (!found) {
        std::cerr << "quorrelctl accounts: no account with the e-mail address " << *email << "\n";
        return 1;
    }
    std::cout << (verify ? "verified " : disable ? "disabled (its sessions ended) " : "enabled ") << *email << "\n";
    return 0;
}

} // namespace quorrel::ctl
