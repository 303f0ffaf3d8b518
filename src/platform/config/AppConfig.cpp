/*
 * Builds the app's configuration in layers and refuses to return one that fails a check.
 * DefaultAppConfig supplies the build's values, applyFile lays the TOML file over them, and
 * LoadAppConfig then applies the environment variables, so a later source replaces an earlier one.
 * The table in settings() drives the string settings through file, environment and check, while
 * the data folder and the contacts have code of their own. Problems are gathered in one list
 * instead of stopping the load at the first, and the settings are checked only after the last
 * source has been applied.
 */
#include "platform/config/AppConfig.h"

#include "cipher/EncryptionUtil.h"
#include "platform/config/ConfigValidation.h"
#include "records/PhoneNumber.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace quorrel::config {
namespace {

// One setting: where it sits in the file, which variable overrides it, and how it is checked.
struct Setting {
    const char* table; // nullptr for a top-level key
    const char* key;
    const char* environment;
    // Exactly one of text and link is set in a row and the other is nullptr. The one that is set
    // selects the member to fill, in AppConfig itself or in its links.
    std::string AppConfig::*text;
    std::string InfoLinks::*link;
    Check check;
    bool secret; // never echoed in an error
};

// Returns a reference into config, so the same call serves to write a value and to read it back
// for its check. A row with both member pointers null would be undefined behaviour here.
std::string& field(AppConfig& config, const Setting& setting)
{
    return setting.text ? config.*setting.text : config.links.*setting.link;
}

// A new string setting takes a row here, plus a line in DefaultAppConfig if the build supplies its
// value; reading, overriding and checking then follow from the row. The order of the rows is also
// the order in which failed checks are reported.
const std::vector<Setting>& settings()
{
    static const std::vector<Setting> all = {
        {"cipher", "key", "QUORREL_CIPHER_KEY", &AppConfig::cipherKey, nullptr, CheckCipherKey, true},
        {"google", "web_client_id", "QUORREL_GOOGLE_WEB_CLIENT_ID", &AppConfig::googleWebClientId, nullptr,
         CheckGoogleClientId, false},
        {"google", "client_secret", "QUORREL_GOOGLE_CLIENT_SECRET", &AppConfig::googleClientSecret, nullptr,
         CheckOptionalToken, true},
        {"google", "authorization_endpoint", "QUORREL_GOOGLE_AUTHORIZATION_ENDPOINT",
         &AppConfig::googleAuthorizationEndpoint, nullptr, CheckWebAddress, false},
        {"google", "token_endpoint", "QUORREL_GOOGLE_TOKEN_ENDPOINT", &AppConfig::googleTokenEndpoint, nullptr,
         CheckWebAddress, false},
        {"links", "privacy_policy", "QUORREL_LINK_PRIVACY_POLICY", nullptr, &InfoLinks::privacyPolicy,
         CheckOptionalWebAddress, false},
        {"links", "video_tutorials", "QUORREL_LINK_VIDEO_TUTORIALS", nullptr, &InfoLinks::videoTutorials,
         CheckOptionalWebAddress, false},
        {"links", "donations", "QUORREL_LINK_DONATIONS", nullptr, &InfoLinks::donations, CheckOptionalWebAddress,
         false},
        {"links", "portfolio", "QUORREL_LINK_PORTFOLIO", nullptr, &InfoLinks::portfolio, CheckOptionalWebAddress,
         false},
        {"links", "latest_package", "QUORREL_LINK_LATEST_PACKAGE", nullptr, &InfoLinks::latestPackage,
         CheckOptionalWebAddress, false},
        {"links", "store_details", "QUORREL_LINK_STORE_DETAILS", nullptr, &InfoLinks::storeDetails, CheckAnyAddress,
         false},
        {"links", "package_id", "QUORREL_PACKAGE_ID", nullptr, &InfoLinks::packageId, CheckPackageId, false},
        {nullptr, "server_url", "QUORREL_SERVER_URL", &AppConfig::serverUrl, nullptr, CheckServerUrl, false},
        {nullptr, "log_level", "QUORREL_LOG_LEVEL", &AppConfig::logLevel, nullptr, CheckLogLevel, false},
    };
    return all;
}

// Gives the dotted form, such as google.token_endpoint, or the bare key, such as server_url, for a
// top-level setting. applyFile depends on this exact form when it looks for unknown keys, so it is
// more than message text.
std::string settingName(const Setting& setting)
{
    return setting.table ? std::string(setting.table) + "." + setting.key : std::string(setting.key);
}

// "Name:+34600000000,Name:+34..." (the build's form and the environment's).
std::vector<SampleContact> parseContactList(const std::string& text, std::vector<std::string>& problems,
                                            const std::string& where)
{
    std::vector<SampleContact> contacts;
    std::size_t start = 0;
    // For "Ana:+34600000000," the comma is at 16, so the next start is 17, equal to the size; that
    // pass finds an empty entry, skips it, and start becomes 18, which ends the loop. An empty
    // text gives an empty list and no problem.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.empty())
            continue;
        // The last colon splits the entry, so a name may hold colons itself: "A:B:+34600000000"
        // gives the name "A:B". Neither half is judged here; checkContacts does that.
        const std::size_t colon = entry.rfind(':');
        if (colon == std::string::npos)
            problems.push_back(where + ": contact \"" + entry + "\" must read Name:+number");
        else
            contacts.push_back({entry.substr(0, colon), entry.substr(colon + 1)});
    }
    return contacts;
}

void applyContactTables(AppConfig& config, const toml::node& node, const std::filesystem::path& file,
                        std::vector<std::string>& problems)
{
    const toml::array* entries = node.as_array();
    if (!entries) {
        problems.push_back(file.string() + ": contacts must be a list of tables ([[contacts]])");
        return;
    }
    std::vector<SampleContact> contacts;
    for (const toml::node& entry : *entries) {
        const toml::table* table = entry.as_table();
        auto name = table ? (*table)["name"].value<std::string>() : std::nullopt;
        auto phone = table ? (*table)["phone_number"].value<std::string>() : std::nullopt;
        // The size test rejects extra keys: a table with name, phone_number and email has size 3.
        // It is needed because the search for unknown keys in applyFile skips contacts.
        if (!name || !phone || table->size() != 2) {
            problems.push_back(file.string() + ": each [[contacts]] holds name and phone_number, both strings");
            continue;
        }
        contacts.push_back({*name, *phone});
    }
    // Replaces the list rather than adding to it, so "contacts = []" in the file leaves none of
    // the build's contacts.
    config.contacts = std::move(contacts);
}

// Runs once on the list that won, so a bad number in a list that a later source replaced is not
// reported. One contact can add two problems, one for its name and one for its number.
void checkContacts(const std::vector<SampleContact>& contacts, std::vector<std::string>& problems)
{
    for (const auto& contact : contacts) {
        if (contact.name.empty())
            problems.push_back("contacts: a contact without a name");
        if (!quorrel::records::IsInternationalPhoneNumber(contact.phoneNumber))
            problems.push_back("contacts \"" + contact.phoneNumber
                               + "\": not a phone number in international form (+ and 8 to 15 digits)");
    }
}

void applyFile(AppConfig& config, const std::filesystem::path& file, std::vector<std::string>& problems)
{
    toml::table document;
    try {
        document = toml::parse_file(file.string());
    } catch (const toml::parse_error& error) {
        const auto& where = error.source().begin;
        problems.push_back(file.string() + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) + ": "
                           + std::string(error.description()));
        // config is still untouched at this point. LoadAppConfig goes on with the environment and
        // the checks, so their problems appear in the same error as the syntax error.
        return;
    }

    // Collects the accepted names: these two keys, which have no row in settings(), then each
    // setting's dotted name and its table. A key handled outside the table must be added here, or
    // it is reported as unknown.
    std::set<std::string> known = {"data_folder", "contacts"};
    if (auto node = document["contacts"])
        applyContactTables(config, *node.node(), file, problems);
    for (const auto& setting : settings()) {
        known.insert(settingName(setting));
        if (setting.table)
            known.insert(setting.table);
        // An absent table or key gives an empty view rather than an error, so the earlier value
        // stays.
        auto node = setting.table ? document[setting.table][setting.key] : document[setting.key];
        if (!node)
            continue;
        // Other types are not converted: "server_url = 8080" is reported as a problem.
        if (auto value = node.value<std::string>())
            field(config, setting) = *value;
        else
            problems.push_back(file.string() + ": " + settingName(setting) + " must be a string");
    }
    if (auto node = document["data_folder"]) {
        if (auto value = node.value<std::string>())
            config.dataFolder = *value;
        else
            problems.push_back(file.string() + ": data_folder must be a string");
    }

    // A misspelt key would otherwise be silently ignored.
    for (const auto& [key, node] : document) {
        std::string name(key.str());
        if (!known.contains(name))
            problems.push_back(file.string() + ": unknown setting " + name);
        else if (name == "contacts")
            continue; // checked by applyContactTables
        else if (const toml::table* table = node.as_table())
            for (const auto& [inner, unused] : *table)
                if (!known.contains(name + "." + std::string(inner.str())))
                    problems.push_back(file.string() + ": unknown setting " + name + "." + std::string(inner.str()));
    }
}

// Keeps unset apart from set but empty: the first gives nullopt, the second an empty string that
// LoadAppConfig applies as an override.
std::optional<std::string> processEnvironment(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

// The server address and the data folder stay empty here, and the log level keeps the value from
// its declaration. LoadAppConfig fills in the data folder from its options.
AppConfig DefaultAppConfig()
{
    AppConfig config;
    config.cipherKey = EncryptionUtil::BuildDefaultKey();
    config.googleWebClientId = QUORREL_DEFAULT_GOOGLE_WEB_CLIENT_ID;
    config.googleClientSecret = QUORREL_DEFAULT_GOOGLE_CLIENT_SECRET;
    config.googleAuthorizationEndpoint = QUORREL_DEFAULT_GOOGLE_AUTHORIZATION_ENDPOINT;
    config.googleTokenEndpoint = QUORREL_DEFAULT_GOOGLE_TOKEN_ENDPOINT;
    config.links.privacyPolicy = QUORREL_DEFAULT_LINK_PRIVACY_POLICY;
    config.links.videoTutorials = QUORREL_DEFAULT_LINK_VIDEO_TUTORIALS;
    config.links.donations = QUORREL_DEFAULT_LINK_DONATIONS;
    config.links.portfolio = QUORREL_DEFAULT_LINK_PORTFOLIO;
    config.links.latestPackage = QUORREL_DEFAULT_LINK_LATEST_PACKAGE;
    config.links.storeDetails = QUORREL_DEFAULT_LINK_STORE_DETAILS;
    config.links.packageId = QUORREL_DEFAULT_PACKAGE_ID;
    std::vector<std::string> ignored;
    config.contacts = parseContactList(QUORREL_DEFAULT_CONTACTS, ignored, "build");
    return config;
}

AppConfig LoadAppConfig(const LoadOptions& options)
{
    AppConfig config = DefaultAppConfig();
    config.dataFolder = options.dataFolder;
    std::vector<std::string> problems;
    if (options.configFile) {
        std::error_code error;
        // The error_code overload keeps a file system failure from throwing, so it becomes one
        // more entry in the list. A directory fails this test too.
        if (!std::filesystem::is_regular_file(*options.configFile, error))
            problems.push_back(options.configFile->string() + ": configuration file not found");
        else
            applyFile(config, *options.configFile, problems);
    }

    // The conditional yields a temporary, either a copy of the caller's function or a wrapper
    // around processEnvironment; binding it to a const reference keeps it alive until the function
    // returns.
    const EnvironmentLookup& lookup = options.environment ? options.environment : EnvironmentLookup(processEnvironment);
    // A variable that is set but empty still wins: an empty QUORREL_SERVER_URL turns a server
    // named in the file back into the embedded one.
    for (const auto& setting : settings())
        if (auto value = lookup(setting.environment))
            field(config, setting) = *value;
    if (auto value = lookup("QUORREL_DATA_DIR"))
        config.dataFolder = *value;
    if (auto value = lookup("QUORREL_CONTACTS"))
        config.contacts = parseContactList(*value, problems, "QUORREL_CONTACTS");
    checkContacts(config.contacts, problems);

    // Only the winning value is checked, so a malformed address in the file is not reported when a
    // variable replaces it with a good one. A secret's value is left out: a bad key reads as
    // cipher.key and the reason, a bad level as log_level "loud" and the reason.
    for (const auto& setting : settings())
        if (auto why = setting.check(field(config, setting)))
            problems.push_back(settingName(setting) + (setting.secret ? "" : " \"" + field(config, setting) + "\"")
                               + ": " + *why);
    if (config.dataFolder.empty())
        problems.push_back("data_folder: not set (give it in the file or QUORREL_DATA_DIR)");

    if (!problems.empty()) {
        // A long list (thousands of bad contacts) would bury the first problems: the rest is counted.
        constexpr std::size_t kProblemsShown = 20;
        std::string text = "invalid configuration:";
        for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i)
            text += "\n  " + problems[i];
        // With 25 problems the text lists 20 and ends in "... and 5 more problems"; with exactly
        // 20 there is no such line.
        if (problems.size() > kProblemsShown)
            text += "\n  ... and " + std::to_string(problems.size() - kProblemsShown) + " more problems";
        throw ConfigError(text);
    }
    return config;
}

} // namespace quorrel::config
