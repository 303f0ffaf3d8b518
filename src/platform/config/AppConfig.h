#pragma once
// The app's configuration: the build-time settings every installation shares, plus where this
// installation keeps its data and which server it talks to.
//
// Values come, in rising priority, from the build's defaults, an optional TOML file, and environment
// variables (QUORREL_*). Every value is validated; the problems are reported together in one
// ConfigError (the first 20, then how many more). The cipher key is never part of an error text or
// log line.
//
// Thread-safety: loading is reentrant; an AppConfig is a plain value.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorrel::config {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InfoLinks {
    std::string privacyPolicy;
    std::string videoTutorials;
    std::string donations;
    std::string portfolio;
    std::string latestPackage;
    std::string storeDetails; // the store's details link; the app's package id is appended
    std::string packageId;    // the app's package identifier in the store
};

// A contact offered in the group editor's contact step: a first name and a phone number in
// international form ("+" and 8 to 15 digits).
struct SampleContact {
    std::string name;
    std::string phoneNumber;
    bool operator==(const SampleContact&) const = default;
};

struct AppConfig {
    std::string cipherKey;                   // 32 ASCII letters or digits
    std::string googleWebClientId;           // empty: Google sign-in is not offered
    std::string googleClientSecret;          // the OAuth client's secret, when its type needs one (desktop clients)
    std::string googleAuthorizationEndpoint; // OAuth 2.0 authorization endpoint
    std::string googleTokenEndpoint;         // OAuth 2.0 token endpoint
    InfoLinks links;
    // The group editor's contacts: the build's two by default; a file's [[contacts]] tables (name,
    // phone_number) or QUORREL_CONTACTS ("Name:+34...,Name:+34...") replace the whole list.
    std::vector<SampleContact> contacts;
    std::string serverUrl;            // empty: run the embedded server
    std::filesystem::path dataFolder; // this profile's data folder
    std::string logLevel = "info";    // lowest level written: debug, info, warning or error
};

// Reads one environment variable; none when unset. Injectable for tests.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

struct LoadOptions {
    std::filesystem::path dataFolder;                // the default data folder (the app passes the profile's)
    std::optional<std::filesystem::path> configFile; // read when given; a missing file is an error
    EnvironmentLookup environment;                   // empty: the process environment
};

// The build's defaults, before any file or environment.
[[nodiscard]] AppConfig DefaultAppConfig();

// Defaults, then the file, then the environment; throws ConfigError listing every problem.
[[nodiscard]] AppConfig LoadAppConfig(const LoadOptions& options);

} // namespace quorrel::config
