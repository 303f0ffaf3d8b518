// quorrel-reminders: mails the draw-day and gift-date reminders due today, once each, for people
// who do not open the app. Run daily (the server package's systemd timer); a second run the same
// day sends nothing. It reads and writes the tree as the operator, through the server's REST API,
// and sends through the server's own mail settings (SMTP relay or mail folder).
//
// usage: quorrel-reminders [--config FILE] [--data DIR] [--server URL] [--today YYYY-MM-DD]

#include "DueReminders.h"
#include "ReminderMail.h"

#include "server/app/ConfigFile.h"
#include "server/app/OperatorToken.h"
#include "server/auth/MailHeaders.h"
#include "server/auth/MailOutbox.h"
#include "server/net/client/RestClient.h"

#include "records/JsonForm.h"

#include "common/Log.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

namespace client = quorrel::server::client;
namespace log = quorrel::log;
using namespace quorrel::reminders;
using nlohmann::json;

constexpr const char* kUsage =
    "usage: quorrel-reminders [--config FILE] [--data DIR] [--server URL] [--today YYYY-MM-DD]";

// What the command line gave; a field stays empty when its option is absent, and the choice of a
// default is left to run and todayFrom.
struct Options {
    std::optional<std::string> config;
    std::optional<std::string> data;
    std::optional<std::string> server;
    std::optional<std::string> today;
};

// Each option name maps to the field it fills, and the loop takes the arguments in pairs. When an
// option is repeated, the last value wins.
Options parseOptions(int argc, char** argv)
{
    Options options;
    const std::map<std::string, std::optional<std::string>*> named{{"--config", &options.config},
                                                                   {"--data", &options.data},
                                                                   {"--server", &options.server},
                                                                   {"--today", &options.today}};
    for (int i = 1; i < argc; ++i) {
        auto found = named.find(argv[i]);
        // An option in last place has no value to take, so it is refused just like an unknown
        // name.
        if (found == named.end() || i + 1 == argc)
            throw std::invalid_argument(std::string("unexpected argument ") + argv[i]);
        *found->second = argv[++i];
    }
    return options;
}

// Without --today this is the current day in UTC, not in local time, so near midnight it can
// differ from the date on the wall.
std::chrono::year_month_day todayFrom(const std::optional<std::string>& text)
{
    if (!text)
        return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    char rest = 0;
    std::chrono::year_month_day date{};
    // The final %c catches trailing text: "2025-03-01x" converts four items instead of three and
    // is refused. The date then keeps its zero month and day, which ok() rejects, so the one check
    // below covers bad syntax as well as unreal days such as 2025-02-30.
    if (std::sscanf(text->c_str(), "%4d-%2u-%2u%c", &year, &month, &day, &rest) == 3)
        date = std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    if (!date.ok())
        throw std::invalid_argument("--today takes a date as YYYY-MM-DD");
    return date;
}

// The operator's view of the tree over the REST API; the token travels in a header, never the URL.
class OperatorTree {
public:
    OperatorTree(std::string server, std::string token) : _server(std::move(server)), _token(std::move(token))
    {
        while (!_server.empty() && _server.back() == '/')
            _server.pop_back();
    }

    json get(const std::vector<std::string>& keys) const { return json::parse(call("GET", keys, "")); }
    void put(const std::vector<std::string>& keys, const json& value) const { (void)call("PUT", keys, value.dump()); }

private:
    // Keys are encoded one by one, so a "/" inside a key can't add a path level: {"users", "u1"}
    // becomes /users/u1.json. Failures surface as exceptions, so get and put return only after a
    // status from 1 to 299.
    std::string call(const std::string& method, const std::vector<std::string>& keys, const std::string& body) const
    {
        client::RestRequest request;
        request.method = method;
        request.url = _server;
        for (const auto& key : keys)
            request.url += "/" + client::urlEncode(key);
        request.url += ".json";
        request.body = body;
        request.timeout = std::chrono::seconds(120);
        request.headers = {"Authorization: Bearer " + _token, "Content-Type: application/json"};
        auto response = client::send(request);
        // Status 0 means no HTTP answer came at all, which is why the transport's own error is
        // reported here.
        if (response.status == 0)
            throw std::runtime_error("cannot reach " + _server + ": " + response.transportError);
        if (response.status >= 300)
            throw std::runtime_error(method + " of the tree failed (" + std::to_string(response.status) + ")");
        return response.body;
    }

    std::string _server;
    std::string _token;
};

// Reads the user's stored record at the moment of sending. None means there is no such object or
// its address fails isSafeAddress, the check composeReminderMail relies on.
std::optional<Recipient> recipientOf(const OperatorTree& tree, const std::string& userId)
{
    const json stored = tree.get({"users", userId});
    if (!stored.is_object())
        return std::nullopt;
    const User user = quorrel::records::UserFromJsonValue(stored);
    if (!isSafeAddress(user.Email))
        return std::nullopt;
    return Recipient{user.Email, user.DisplayName};
}

// Sends one reminder to each of its recipients, recording each mail handed over; false when one failed.
bool sendReminder(const OperatorTree& tree, quorrel::server::auth::MailOutbox& outbox, const std::string& from,
                  DueReminder reminder)
{
    // Turns false only when the outbox refuses a mail. A user without a usable address is skipped
    // with a warning and does not make the run fail, since trying again would not help by itself.
    bool allSent = true;
    const std::vector<std::string> path{"reminders", reminder.groupId, kindKey(reminder.kind)};
    for (const auto& userId : reminder.recipients) {
        auto recipient = recipientOf(tree, userId);
        if (!recipient) {
            log::warning("reminders: user " + userId + " of group " + reminder.groupId
                         + " has no usable e-mail address; no " + kindKey(reminder.kind) + " mail");
            continue;
        }
        const auto date = quorrel::server::auth::rfc5322Date(std::chrono::system_clock::now());
        if (!outbox.send(composeReminderMail(reminder, *recipient, from, date))) {
            allSent = false;
            continue;
        }
        // Marked only after the outbox accepted the mail, so a failed one stays unrecorded. The
        // record is written after each recipient, not once at the end, so an exception later in
        // the loop does not lose the marks already stored. Each put sends the whole record,
        // including the earlier recipients.
        reminder.record["sentTo"][userId] = true;
        tree.put(path, reminder.record);
        log::info("reminders: " + std::string(kindKey(reminder.kind)) + " mail of group " + reminder.groupId
                  + " sent to user " + userId);
    }
    return allSent;
}

int run(const Options& options)
{
    using quorrel::server::app::ServerConfig;
    ServerConfig config = options.config ? quorrel::server::app::loadConfigFile(*options.config) : ServerConfig{};
    // --data comes first, then the configured folder, then the default one. The operator token and
    // the mail folder both depend on this choice.
    const std::filesystem::path dataDir = options.data ? std::filesystem::path(*options.data)
        : config.dataDir.empty()                       ? quorrel::server::app::defaultDataDir()
                                                       : config.dataDir;
    // A wildcard listen address is no destination to connect to, so it becomes the loopback
    // address of the same family. Other IPv6 addresses need brackets in a URL, or their colons
    // would run into the port: "fe80::1" becomes "[fe80::1]". "::" must be tested before the
    // general colon case.
    const std::string host = config.listenHost == "0.0.0.0" ? "127.0.0.1"
        : config.listenHost == "::"                         ? "[::1]"
        : config.listenHost.find(':') != std::string::npos  ? "[" + config.listenHost + "]"
                                                            : config.listenHost;
    // --server replaces the whole URL, but the token is still read from the local data folder.
    const OperatorTree tree(options.server.value_or("http://" + host + ":" + std::to_string(config.listenPort)),
                            quorrel::server::app::readOperatorToken(dataDir));
    const auto& auth = config.auth;
    quorrel::server::auth::MailOutbox outbox({auth.smtpUrl, auth.smtpUser, auth.smtpPassword},
                                             quorrel::server::auth::mailFolderFor(auth, dataDir));

    // All three nodes and the date are obtained before the first mail goes out, so a failure in
    // any of them ends the run with nothing sent.
    const auto due = dueReminders(tree.get({"groups"}), tree.get({"reminders"}), tree.get({"reminderOptOut"}),
                                  todayFrom(options.today));
    bool allSent = true;
    // sendReminder stands left of && on purpose: the other way round, one failure would
    // short-circuit the call and skip every reminder after it.
    for (const auto& reminder : due)
        allSent = sendReminder(tree, outbox, auth.mailFrom, reminder) && allSent;
    // Counts reminders, each a group and a kind, not single mails.
    log::info("reminders: " + std::to_string(due.size()) + " reminders due"
              + (allSent ? "" : "; some mails could not be sent and are tried again at the next run"));
    return allSent ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Status 2 marks wrong arguments and adds the usage line; 1 marks other failures.
    // invalid_argument derives from std::exception, so its handler has to come first.
    try {
        return run(parseOptions(argc, argv));
    } catch (const std::invalid_argument& error) {
        std::cerr << "quorrel-reminders: " << error.what() << "\n" << kUsage << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "quorrel-reminders: " << error.what() << "\n";
        return 1;
    }
}
