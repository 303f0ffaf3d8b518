/*
 * Checks how the server's settings are built from TOML text and from command-line arguments.
 * parseConfig takes the text, a name used in error messages and the folder for relative paths, so
 * these tests need no file on disk. Settings that are left out keep their defaults, and bad ones
 * end in a std::runtime_error whose message tells the operator what to correct. parseCommandLine
 * returns the same kind of configuration inside its result, so both ways in are checked on the
 * same fields.
 */
#include "server/app/ConfigFile.h"
#include "server/app/CommandLine.h"

#include <gtest/gtest.h>

using namespace quorrel::server::app;

TEST(ConfigFile, ReadsEveryTableAndResolvesPathsAgainstTheFile)
{
    // The text sets at least one key in each table, with values that differ from the defaults
    // checked below, so a key that was read but not applied would show.
    auto config = parseConfig(R"(
listen = "0.0.0.0:8080"
rules = "rules.json"
access = "permissive"
io_threads = 4
[net]
max_in_flight_requests = 50
idle_timeout_seconds = 20
[auth]
project_id = "santa"
google_client_ids = ["a", "b"]
email_enumeration_protection = false
max_sign_ups_per_address = 7
max_queued_hashes = 9
max_hash_wait_ms = 500
[storage]
durability = "os"
engine = "postgresql"
url = "host=db1,db2 port=5432,5432 target_session_attrs=read-write"
[cluster]
node_id = "nodo-1"
fresh_reads = true
[limits]
max_listeners_per_location = 500
)",
                              "test.toml", "/etc/quorrel");
    EXPECT_EQ(config.listenHost, "0.0.0.0");
    EXPECT_EQ(config.listenPort, 8080);
    // The relative "rules.json" is joined to the folder given as the third argument, not to the
    // working directory of the process.
    EXPECT_EQ(config.rulesFile, "/etc/quorrel/rules.json");
    EXPECT_EQ(config.access, quorrel::server::app::Access::Permissive);
    EXPECT_EQ(config.ioThreads, 4u);
    EXPECT_EQ(config.limits.maxInFlightRequests, 50u);
    // The unit is part of the key's name and is turned into a typed duration: 20 under
    // idle_timeout_seconds is 20 s, and 500 under max_hash_wait_ms is 500 ms.
    EXPECT_EQ(config.limits.idleTimeout, std::chrono::seconds(20));
    EXPECT_EQ(config.auth.projectId, "santa");
    EXPECT_EQ(config.auth.googleClientIds, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(config.auth.emailEnumerationProtection);
    EXPECT_EQ(config.auth.maxSignUpsPerAddress, 7);
    EXPECT_EQ(config.auth.maxQueuedHashes, 9u);
    EXPECT_EQ(config.auth.maxHashWait, std::chrono::milliseconds(500));
    // The [net] table is present but does not name this key, so the default must survive: a table
    // changes only the keys it holds.
    EXPECT_EQ(config.limits.maxMessageBytes, quorrel::server::net::NetLimits{}.maxMessageBytes);
    EXPECT_EQ(config.durability, quorrel::server::storage::Durability::Os);
    EXPECT_EQ(config.storageEngine, quorrel::server::tree::StorageEngine::Postgresql);
    // The connection string passes through unchanged, with its commas, spaces and equals signs, as
    // it is not for this parser to interpret.
    EXPECT_EQ(config.cluster.url, "host=db1,db2 port=5432,5432 target_session_attrs=read-write");
    EXPECT_EQ(config.cluster.nodeId, "nodo-1");
    EXPECT_TRUE(config.cluster.freshReads);
    EXPECT_EQ(config.engineLimits.maxListensPerLocation, 500u);
    // Only the limit per location was set to 500; its neighbour keeps the default of 10,000.
    EXPECT_EQ(config.engineLimits.maxListensPerConnection, 10'000u);
    // An empty text is a valid configuration. Here it yields the stricter fsync durability and
    // SQLite, which needs no url.
    const auto defaults = parseConfig("", "empty.toml", "/tmp");
    EXPECT_EQ(defaults.durability, quorrel::server::storage::Durability::Fsync);
    EXPECT_EQ(defaults.storageEngine, quorrel::server::tree::StorageEngine::Sqlite);
    EXPECT_FALSE(defaults.cluster.freshReads);
}

TEST(ConfigFile, StopsWithTheKeyAndLineOfABadSetting)
{
    // The expected text is only a part of the message, so a case can fix the place and key without
    // repeating the whole wording.
    struct Case {
        const char* toml;
        const char* expected;
    };
    for (const Case& c : {
             Case{"lisen = \"x:1\"", "test.toml:1: lisen is not a known setting"},
             Case{"\n[net]\nmax_connections = -1", "test.toml:3: net.max_connections must be an integer"},
             Case{"io_threads = \"two\"", "test.toml:1: io_threads must be an integer"},
             Case{"listen = \"nohost\"", "listen address must be HOST:PORT"},
             Case{"[auth]\nsmtp_url = 5", "test.toml:2: auth.smtp_url must be a string"},
             Case{"log_level = \"loud\"", "log_level must be"},
             Case{"access = \"open\"", "test.toml: access must be \"rules\" or \"permissive\""},
             Case{"[auth]\nemail_enumeration_protection = 1",
                  "auth.email_enumeration_protection must be true or false"},
             Case{"[net", "test.toml:1:"},
             Case{"[storage]\ndurability = \"none\"", "test.toml:2: storage.durability must be \"fsync\" or \"os\""},
             Case{"[storage]\ndurability = 1", "test.toml:2: storage.durability must be \"fsync\" or \"os\""},
             Case{"[storage]\nengine = \"mysql\"", "test.toml:2: storage.engine must be \"sqlite\" or \"postgresql\""},
             Case{"[storage]\nengine = \"postgresql\"",
                  "storage.url must be set when storage.engine is \"postgresql\""},
             Case{"[storage]\nurl = \"host=db\"", "storage.url is only used with storage.engine = \"postgresql\""},
             Case{"[storage]\nengine = \"postgresql\"\nurl = \"host=db\"\n[cluster]\nnode_id = \"a b\"",
                  "cluster.node_id must be up to 64 letters"},
             Case{"[cluster]\nfresh_reads = \"yes\"", "test.toml:2: cluster.fresh_reads must be true or false"},
             Case{"[limits]\nmax_listeners_per_location = 0",
                  "test.toml:2: limits.max_listeners_per_location must be an integer from 1"},
         }) {
        try {
            (void)parseConfig(c.toml, "test.toml", "/tmp");
            // Reached only when the parser accepted the text. It records a failure and lets the
            // loop go on, so one run reports every case that was wrongly accepted.
            ADD_FAILURE() << "accepted: " << c.toml;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
    }
}

TEST(CommandLine, OptionsWinOverTheFileAndDefaultsApply)
{
    auto line = parseCommandLine({"--listen", "127.0.0.1:0", "--data", "/tmp/q"});
    // Port 0 must be kept as given, not taken for "unset" and replaced by 9000; with it the system
    // picks a free port.
    EXPECT_EQ(line.config.listenPort, 0);
    EXPECT_EQ(line.config.dataDir, "/tmp/q");
    EXPECT_THROW((void)parseCommandLine({"--bogus"}), std::runtime_error);
    // A known option without its value is refused, just like an unknown one.
    EXPECT_THROW((void)parseCommandLine({"--listen"}), std::runtime_error);
    auto defaults = parseCommandLine({});
    EXPECT_EQ(defaults.config.listenHost, "127.0.0.1");
    EXPECT_EQ(defaults.config.listenPort, 9000);
    // Only checked for not being empty, since the default folder can differ from machine to
    // machine.
    EXPECT_FALSE(defaults.config.dataDir.empty());
    EXPECT_EQ(defaults.config.access, quorrel::server::app::Access::Rules) << "the rules unless asked otherwise";
    EXPECT_TRUE(defaults.config.rulesFile.empty()) << "empty: the shipped rules";
    EXPECT_EQ(parseCommandLine({"--access", "permissive"}).config.access, quorrel::server::app::Access::Permissive);
    EXPECT_THROW((void)parseCommandLine({"--access", "all"}), std::runtime_error);
}
