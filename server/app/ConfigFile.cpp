/*
 * Turns TOML text into a ServerConfig layered over a given base, and holds the parsers for listen
 * addresses and access modes that the command line uses as well. loadConfigFile reads the bytes
 * and hands them to parseConfig, which reads the root table through a TableReader; nested tables
 * get readers of their own, and the read functions map keys to fields with their bounds. A missing
 * key leaves its field as it was. A refused value ends in std::runtime_error, and settings that
 * depend on each other are checked last, on the merged result.
 */
#include "server/app/ConfigFile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

namespace quorrel::server::app {

namespace {

// Reads one table's keys into settings and remembers which keys it knew, so leftovers are errors.
class TableReader {
public:
    TableReader(const toml::table& table, std::string prefix, std::string_view origin,
                const std::filesystem::path& baseDir)
        : _table(table), _prefix(std::move(prefix)), _origin(origin), _baseDir(baseDir)
    {
    }

    void text(const char* key, std::string& out)
    {
        if (auto* node = find(key)) {
            auto value = node->value<std::string>();
            if (!value || !node->is_string()) {
                fail(*node, key, "must be a string");
            }
            out = *value;
        }
    }

    void path(const char* key, std::filesystem::path& out)
    {
        // A relative path is taken from baseDir, not from the working directory: with baseDir
        // "/etc/q", "rules.json" becomes "/etc/q/rules.json". An empty string stays an empty path
        // instead of turning into baseDir itself.
        std::string value;
        // Without this early return a missing key would overwrite `out` with an empty path.
        if (!find(key)) {
            return;
        }
        text(key, value);
        std::filesystem::path p(value);
        out = p.is_relative() && !value.empty() ? _baseDir / p : p;
    }

    void boolean(const char* key, bool& out)
    {
        if (auto* node = find(key)) {
            if (!node->is_boolean()) {
                fail(*node, key, "must be true or false");
            }
            out = *node->value<bool>();
        }
    }

    // A string that must be one of `allowed`.
    void choice(const char* key, std::string& out, std::initializer_list<const char*> allowed)
    {
        if (auto* node = find(key)) {
            // Builds the wording for the error, such as "fsync" or "os", from the same list that
            // the value is checked against.
            std::string names;
            for (const char* name : allowed) {
                names += (names.empty() ? "\"" : " or \"") + std::string(name) + "\"";
            }
            auto value = node->value<std::string>();
            if (!node->is_string() || !value || std::find(allowed.begin(), allowed.end(), *value) == allowed.end()) {
                fail(*node, key, "must be " + names);
            }
            out = *value;
        }
    }

    // The range is checked on the 64-bit value before the cast, so `max` must fit Integer or the
    // cast would change the number. Without explicit bounds the range is 0 to 2147483647.
    template <typename Integer>
    void integer(const char* key, Integer& out, std::int64_t min = 0,
                 std::int64_t max = std::numeric_limits<std::int32_t>::max())
    {
        if (auto* node = find(key)) {
            auto value = node->value<std::int64_t>();
            // value<std::int64_t>() also converts other types when nothing is lost, so
            // is_integer() is what refuses 1.0.
            if (!node->is_integer() || !value || *value < min || *value > max) {
                fail(*node, key, "must be an integer from " + std::to_string(min) + " to " + std::to_string(max));
            }
            out = static_cast<Integer>(*value);
        }
    }

    // The number counts units of the field's own type, so the unit in a key's name has to match
    // that type: 60 read into a field of seconds is one minute.
    template <typename Duration>
    void duration(const char* key, Duration& out, std::int64_t min = 1)
    {
        // Starting from the present count makes a missing key write back the same duration.
        std::int64_t count = out.count();
        integer(key, count, min);
        out = Duration(count);
    }

    void textList(const char* key, std::vector<std::string>& out)
    {
        if (auto* node = find(key)) {
            auto* array = node->as_array();
            if (!array) {
                fail(*node, key, "must be a list of strings");
            }
            // A list in the file replaces the earlier one rather than adding to it; an empty list
            // therefore clears it.
            out.clear();
            for (auto& item : *array) {
                if (!item.is_string()) {
                    fail(item, key, "must be a list of strings");
                }
                out.push_back(*item.value<std::string>());
            }
        }
    }

    // A missing table skips `read` altogether. Otherwise `read` must ask for every key the table
    // may hold, because the check for leftovers follows at once.
    void table(const char* key, const std::function<void(TableReader&)>& read)
    {
        if (auto* node = find(key)) {
            auto* sub = node->as_table();
            if (!sub) {
                fail(*node, key, "must be a table");
            }
            // The longer prefix makes errors name the full setting: key "net" under the root gives
            // "net.".
            TableReader reader(*sub, _prefix + key + ".", _origin, _baseDir);
            read(reader);
            reader.rejectUnknown();
        }
    }

    // Call it after the last read: a key not asked for by then counts as unknown, even if a later
    // line would have read it.
    void rejectUnknown() const
    {
        for (auto& [key, node] : _table) {
            if (!_known.count(std::string(key.str()))) {
                fail(node, std::string(key.str()), "is not a known setting");
            }
        }
    }

private:
    const toml::node* find(const char* key)
    {
        // Noted even when the table lacks the key; what counts is that the code knows the name.
        _known.insert(key);
        return _table.get(key);
    }

    [[noreturn]] void fail(const toml::node& node, const std::string& key, const std::string& why) const
    {
        // Gives for example "server.toml:12: net.max_connections must be an integer from 1 to
        // 2147483647".
        std::ostringstream message;
        message << _origin << ":" << node.source().begin.line << ": " << _prefix << key << " " << why;
        throw std::runtime_error(message.str());
    }

    // The table, the origin text and the base folder are borrowed, so they must outlive the
    // reader.
    const toml::table& _table;
    std::string _prefix;
    std::string_view _origin;
    const std::filesystem::path& _baseDir;
    std::set<std::string> _known;
};

void readNet(TableReader& r, net::NetLimits& limits)
{
    // Byte limits may go past the 32-bit default maximum of integer(). Half the 64-bit range still
    // leaves room to double a limit without overflow.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max() / 2;
    r.integer("max_message_bytes", limits.maxMessageBytes, 1024, big);
    r.integer("max_outgoing_queue_bytes", limits.maxOutgoingQueueBytes, 64 * 1024, big);
    r.integer("max_in_flight_requests", limits.maxInFlightRequests, 1);
    r.integer("max_http_body_bytes", limits.maxHttpBodyBytes, 1024, big);
    r.integer("max_connections", limits.maxConnections, 1);
    r.integer("max_connections_per_address", limits.maxConnectionsPerAddress, 0);
    r.integer("max_total_outgoing_queue_bytes", limits.maxTotalOutgoingQueueBytes, 64 * 1024, big);
    r.integer("max_on_disconnect_operations", limits.maxOnDisconnectOperations, 1);
    r.duration("idle_timeout_seconds", limits.idleTimeout, 2);
    r.duration("http_read_timeout_seconds", limits.httpReadTimeout);
    r.duration("event_stream_keepalive_seconds", limits.eventStreamKeepAlive);
    r.duration("shutdown_timeout_seconds", limits.shutdownTimeout, 0);
}

void readStorage(TableReader& r, ServerConfig& config)
{
    // The current setting is turned into its name first, so that a missing key converts back to
    // the same value. The engine below works the same way.
    std::string name = config.durability == storage::Durability::Os ? "os" : "fsync";
    r.choice("durability", name, {"fsync", "os"});
    config.durability = name == "os" ? storage::Durability::Os : storage::Durability::Fsync;
    std::string engine = config.storageEngine == tree::StorageEngine::Postgresql ? "postgresql" : "sqlite";
    r.choice("engine", engine, {"sqlite", "postgresql"});
    config.storageEngine = engine == "postgresql" ? tree::StorageEngine::Postgresql : tree::StorageEngine::Sqlite;
    // The key belongs to [storage] but is kept with the cluster options; checkCluster later holds
    // it against the engine.
    r.text("url", config.cluster.url);
}

void readCluster(TableReader& r, tree::ClusterOptions& cluster)
{
    r.text("node_id", cluster.nodeId);
    r.boolean("fresh_reads", cluster.freshReads);
}

// The settings that only make sense together.
void checkCluster(const ServerConfig& config, std::string_view origin)
{
    // Looks at merged values, which may come from the base as well as the file, so these messages
    // carry no line number.
    const std::string where(origin);
    if (config.storageEngine == tree::StorageEngine::Postgresql && config.cluster.url.empty()) {
        throw std::runtime_error(where + ": storage.url must be set when storage.engine is \"postgresql\"");
    }
    if (config.storageEngine == tree::StorageEngine::Sqlite && !config.cluster.url.empty()) {
        throw std::runtime_error(where + ": storage.url is only used with storage.engine = \"postgresql\"");
    }
    const auto& id = config.cluster.nodeId;
    // An empty id passes, since all_of is true for an empty range. The unsigned char parameter
    // matters: std::isalnum is undefined for negative char values.
    const bool plain = std::all_of(id.begin(), id.end(),
                                   [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; });
    if (!plain || id.size() > 64) {
        throw std::runtime_error(where + ": cluster.node_id must be up to 64 letters, digits, '-', '_' or '.'");
    }
}

void readLimits(TableReader& r, tree::EngineLimits& limits)
{
    r.integer("max_listeners_per_connection", limits.maxListensPerConnection, 1);
    r.integer("max_listeners_per_location", limits.maxListensPerLocation, 1);
}

void readAuth(TableReader& r, auth::AuthSettings& auth)
{
    r.text("project_id", auth.projectId);
    // Read with path(), like mail_folder below, so relative values start at the configuration
    // file's folder.
    r.path("google_keys_file", auth.googleKeysFile);
    r.textList("google_client_ids", auth.googleClientIds);
    r.duration("token_lifetime_seconds", auth.idTokenLifetime, 60);
    r.duration("oob_code_lifetime_hours", auth.oobCodeLifetime);
    r.duration("password_reset_lifetime_minutes", auth.passwordResetLifetime);
    r.integer("max_mails_per_account", auth.maxMailsPerAccount, 1);
    r.integer("max_mails_per_address", auth.maxMailsPerAddress, 1);
    r.duration("mail_window_seconds", auth.mailWindow);
    r.integer("max_failures_per_account", auth.maxFailuresPerAccount, 1);
    r.integer("max_failures_per_address", auth.maxFailuresPerAddress, 1);
    r.boolean("email_enumeration_protection", auth.emailEnumerationProtection);
    r.duration("failure_window_seconds", auth.failureWindow);
    r.text("smtp_url", auth.smtpUrl);
    r.text("smtp_user", auth.smtpUser);
    r.text("smtp_password", auth.smtpPassword);
    r.text("mail_from", auth.mailFrom);
    r.path("mail_folder", auth.mailFolder);
    r.text("public_base_url", auth.publicBaseUrl);
    r.integer("max_concurrent_hashes", auth.maxConcurrentHashes, 1, 64);
    r.integer("max_sign_ups_per_address", auth.maxSignUpsPerAddress, 1);
    r.duration("sign_up_window_seconds", auth.signUpWindow);
    r.integer("max_queued_hashes", auth.maxQueuedHashes, 1, 100000);
    r.duration("max_hash_wait_ms", auth.maxHashWait);
}

} // namespace

// `config` is the base and a copy of its own: when anything throws, the caller's settings are not
// half changed.
ServerConfig parseConfig(std::string_view tomlText, std::string_view origin, const std::filesystem::path& baseDir,
                         ServerConfig config)
{
    toml::table root;
    try {
        root = toml::parse(tomlText, origin);
    } catch (const toml::parse_error& error) {
        // Same "origin:line: text" shape as TableReader's errors, so syntax and value errors read
        // alike.
        std::ostringstream message;
        message << origin << ":" << error.source().begin.line << ": " << error.description();
        throw std::runtime_error(message.str());
    }
    TableReader r(root, "", origin, baseDir);
    std::string listen;
    r.text("listen", listen);
    // An empty string counts as not set here; parseListenAddress would refuse it.
    if (!listen.empty()) {
        parseListenAddress(listen, config.listenHost, config.listenPort);
    }
    r.path("data", config.dataDir);
    r.path("rules", config.rulesFile);
    std::string access;
    r.text("access", access);
    if (!access.empty()) {
        config.access = parseAccess(access, std::string(origin) + ": access");
    }
    r.integer("io_threads", config.ioThreads, 1, 64);
    r.text("log_level", config.logLevel);
    // Tested whether or not the file sets it, so a bad level in the base is refused too.
    if (config.logLevel != "debug" && config.logLevel != "info" && config.logLevel != "warning"
        && config.logLevel != "error") {
        throw std::runtime_error(std::string(origin) + ": log_level must be debug, info, warning or error");
    }
    r.table("net", [&](TableReader& net) { readNet(net, config.limits); });
    r.table("auth", [&](TableReader& auth) { readAuth(auth, config.auth); });
    r.table("storage", [&](TableReader& storage) { readStorage(storage, config); });
    r.table("cluster", [&](TableReader& cluster) { readCluster(cluster, config.cluster); });
    r.table("limits", [&](TableReader& limits) { readLimits(limits, config.engineLimits); });
    // Has to follow the table() calls: they register "net", "auth" and the others, which would
    // otherwise be rejected as unknown.
    r.rejectUnknown();
    checkCluster(config, origin);
    return config;
}

ServerConfig loadConfigFile(const std::filesystem::path& file, ServerConfig base)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read configuration file " + file.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Made absolute first because a bare "server.toml" has an empty parent path; started in /srv,
    // it gives "/srv".
    auto baseDir = std::filesystem::absolute(file).parent_path();
    return parseConfig(text.str(), file.string(), baseDir, std::move(base));
}

void parseListenAddress(std::string_view text, std::string& host, std::uint16_t& port)
{
    // The last colon splits, as an IPv6 host has colons itself: "[::1]:9000" gives host "::1" and
    // port 9000.
    auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
        throw std::runtime_error("listen address must be HOST:PORT, got \"" + std::string(text) + "\"");
    }
    auto hostPart = text.substr(0, colon);
    if (hostPart.front() == '[' && hostPart.back() == ']') {
        hostPart = hostPart.substr(1, hostPart.size() - 2);
    }
    auto portPart = text.substr(colon + 1);
    unsigned value = 0;
    auto [end, error] = std::from_chars(portPart.data(), portPart.data() + portPart.size(), value);
    // The end check refuses trailing characters, as in "80x", and from_chars reports a sign or an
    // overflow as an error. 70000 parses but must stop here, since the cast below would turn it
    // into 4464.
    if (error != std::errc() || end != portPart.data() + portPart.size() || value > 65535) {
        throw std::runtime_error("listen port must be 0 to 65535, got \"" + std::string(portPart) + "\"");
    }
    // Written only after both parts have passed, so a throw leaves the caller's host and port
    // alone.
    host = std::string(hostPart);
    port = static_cast<std::uint16_t>(value);
}

Access parseAccess(std::string_view text, std::string_view origin)
{
    // The match is exact, including case. `origin` only opens the error message, as "--access" or
    // "server.toml: access".
    if (text == "rules") {
        return Access::Rules;
    }
    if (text == "permissive") {
        return Access::Permissive;
    }
    throw std::runtime_error(std::string(origin) + " must be \"rules\" or \"permissive\"");
}

} // namespace quorrel::server::app
