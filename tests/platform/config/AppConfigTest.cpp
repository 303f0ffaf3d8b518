// The app's configuration: defaults, file and environment layers, and validation errors.
#include "platform/config/AppConfig.h"
#include "cipher/EncryptionUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace quorrel::config;

namespace {

class AppConfigTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep apart tests that run at the same time, in one
        // process or several.
        folder = fs::temp_directory_path()
            / ("quorrel-config-" + std::to_string(::getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Builds the input for one load. The stream is a temporary, so the file is written and closed
    // before anything reads it. Without a file, configFile stays unset, which is different from
    // naming a file that doesn't exist.
    LoadOptions options(const std::string& toml = "", bool withFile = true)
    {
        LoadOptions result;
        result.dataFolder = folder / "data";
        if (withFile) {
            std::ofstream(folder / "quorrel.toml") << toml;
            result.configFile = folder / "quorrel.toml";
        }
        // The lookup reads the fixture's map at the time it is called, not a copy, so a test can
        // change `environment` up to the moment of loading. The variables of the real process are
        // not consulted by it. It holds `this`, so the options must not be used after the fixture
        // is gone.
        result.environment = [this](const std::string& name) -> std::optional<std::string> {
            auto found = environment.find(name);
            return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        return result;
    }

    // Turns the expected exception into text to search. An exception of another type passes
    // through and fails the test. If loading succeeds, the marker text is returned, so a search
    // for an expected message fails and doesn't pass by accident.
    std::string errorOf(const LoadOptions& loadOptions)
    {
        try {
            (void)LoadAppConfig(loadOptions);
        } catch (const ConfigError& error) {
            return error.what();
        }
        return "<no error>";
    }

    fs::path folder;
    std::map<std::string, std::string> environment;
};

} // namespace

TEST_F(AppConfigTest, DefaultsAreTheBuildSettings)
{
    AppConfig config = LoadAppConfig(options("", false));
    EXPECT_EQ(config.cipherKey, EncryptionUtil::BuildDefaultKey());
    EXPECT_EQ(config.googleAuthorizationEndpoint, "https://accounts.google.com/o/oauth2/v2/auth");
    EXPECT_EQ(config.googleTokenEndpoint, "https://oauth2.googleapis.com/token");
    EXPECT_TRUE(config.serverUrl.empty());
    EXPECT_EQ(config.dataFolder, folder / "data");
}

TEST_F(AppConfigTest, FileThenEnvironmentOverride)
{
    // These two settings are also in the file with other values, so the checks below show the
    // environment winning. The rest is set in the file alone and must come through unchanged;
    // data_folder there also replaces the folder given in the options.
    environment["QUORREL_SERVER_URL"] = "https://santa.example.org";
    environment["QUORREL_CIPHER_KEY"] = "EnvKey0123456789abcdefghijklmnop";
    AppConfig config = LoadAppConfig(options(R"(
server_url = "http://127.0.0.1:5056"
data_folder = "/var/lib/quorrel"
[cipher]
key = "FileKey123456789abcdefghijklmnop"
[google]
web_client_id = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com"
client_secret = "GOCSPX-file-secret"
[links]
privacy_policy = "https://example.org/privacidad"
)"));
    EXPECT_EQ(config.serverUrl, "https://santa.example.org");
    EXPECT_EQ(config.cipherKey, "EnvKey0123456789abcdefghijklmnop");
    EXPECT_EQ(config.dataFolder, "/var/lib/quorrel");
    EXPECT_EQ(config.googleWebClientId, "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com");
    EXPECT_EQ(config.googleClientSecret, "GOCSPX-file-secret");
    EXPECT_EQ(config.links.privacyPolicy, "https://example.org/privacidad");

    // This time there is no file, so the variable is tested directly against the folder from the
    // options.
    environment["QUORREL_DATA_DIR"] = "/tmp/other";
    EXPECT_EQ(LoadAppConfig(options("", false)).dataFolder, "/tmp/other");
}

TEST_F(AppConfigTest, BadKeyIsReportedWithoutShowingIt)
{
    // This key has exactly 32 characters, so its dashes alone make it invalid. The second search
    // matters as much as the first: the message must name the setting but never repeat the secret.
    environment["QUORREL_CIPHER_KEY"] = "secret-with-a-dash-0123456789abc";
    std::string error = errorOf(options("", false));
    EXPECT_NE(error.find("cipher.key: must be 32 ASCII letters or digits"), std::string::npos) << error;
    EXPECT_EQ(error.find("secret-with-a-dash"), std::string::npos);

    // The bad cipher key is still set, so this load has two problems and the message must report
    // the client secret as well.
    environment["QUORREL_GOOGLE_CLIENT_SECRET"] = "client secret with spaces";
    error = errorOf(options("", false));
    EXPECT_NE(error.find("google.client_secret: must be printable ASCII without spaces"), std::string::npos) << error;
    EXPECT_EQ(error.find("client secret with"), std::string::npos);
}

TEST_F(AppConfigTest, EveryProblemIsListedTogether)
{
    std::string error = errorOf(options(R"(
server_url = "ftp://x"
colour = "red"
[google]
token_endpoint = "not an address"
web_client_id = 5
[links]
portfolio = "https://ok.example.org"
typo = "x"
)"));
    // All five fragments must be in the one message, so loading can't stop at the first problem.
    // They cover a wrong scheme, unknown names at the top level and inside a table, a malformed
    // address and a value of the wrong type.
    for (const char* fragment : {"server_url \"ftp://x\": the address must use http, https, ws, wss",
                                 "unknown setting colour", "unknown setting links.typo",
                                 "google.token_endpoint \"not an address\"", "google.web_client_id must be a string"})
        EXPECT_NE(error.find(fragment), std::string::npos) << fragment << "\n" << error;
}

TEST_F(AppConfigTest, AThousandBadContactsShowTwentyProblemsAndTheCountOfTheRest)
{
    std::string contacts;
    for (int i = 0; i < 1000; ++i)
        contacts += (i ? "," : "") + std::string("sin-numero-") + std::to_string(i);
    environment["QUORREL_CONTACTS"] = contacts;
    const std::string error = errorOf(options());
    EXPECT_NE(error.find("sin-numero-19\""), std::string::npos) << error;
    EXPECT_EQ(error.find("sin-numero-20\""), std::string::npos) << error;
    EXPECT_NE(error.find("\n  ... and 980 more problems"), std::string::npos) << error;
    EXPECT_LT(error.size(), 2000u);
}

TEST_F(AppConfigTest, FileErrorsNameTheFile)
{
    EXPECT_NE(errorOf(options("server_url = \n")).find("quorrel.toml:1:"), std::string::npos);
    LoadOptions missing = options("", false);
    // Running without a file is allowed, but a file that was named has to exist.
    missing.configFile = folder / "absent.toml";
    EXPECT_NE(errorOf(missing).find("absent.toml: configuration file not found"), std::string::npos);
    LoadOptions noFolder = options("", false);
    // With no file and no variable, the options are the last source of a data folder; clearing it
    // leaves none.
    noFolder.dataFolder.clear();
    EXPECT_NE(errorOf(noFolder).find("data_folder: not set"), std::string::npos);
}

TEST_F(AppConfigTest, LogLevelIsInfoUnlessTheFileOrTheEnvironmentSaysOtherwise)
{
    EXPECT_EQ(LoadAppConfig(options("", false)).logLevel, "info");
    EXPECT_EQ(LoadAppConfig(options("log_level = \"debug\"\n")).logLevel, "debug");
    // The file still says debug, so "warning" shows that the environment wins for this setting
    // too.
    environment["QUORREL_LOG_LEVEL"] = "warning";
    EXPECT_EQ(LoadAppConfig(options("log_level = \"debug\"\n")).logLevel, "warning");
    environment["QUORREL_LOG_LEVEL"] = "chatty";
    EXPECT_NE(errorOf(options("", false)).find("log_level \"chatty\": must be debug, info, warning or error"),
              std::string::npos);
}

TEST_F(AppConfigTest, ContactsComeFromTheBuildAndAFileOrTheEnvironmentReplacesThem)
{
    const AppConfig defaults = LoadAppConfig(options("", false));
    ASSERT_EQ(defaults.contacts.size(), 2u);
    for (const SampleContact& contact : defaults.contacts) {
        EXPECT_FALSE(contact.name.empty());
        EXPECT_TRUE(contact.phoneNumber.starts_with("+34"));
        // "+34" and nine digits make 12 characters.
        EXPECT_EQ(contact.phoneNumber.size(), 12u) << contact.phoneNumber;
    }

    const AppConfig fromFile =
        LoadAppConfig(options("[[contacts]]\nname = \"Ana\"\nphone_number = \"+34600111222\"\n[[contacts]]\nname = "
                              "\"Luis\"\nphone_number = \"+447700900123\"\n"
                              "[[contacts]]\nname = \"Eva\"\nphone_number = \"+34600333444\"\n"));
    // The file's three contacts take the place of the two built-in ones and are not added to them.
    // Their order is kept, since the vectors are compared element by element.
    EXPECT_EQ(
        fromFile.contacts,
        (std::vector<SampleContact>{{"Ana", "+34600111222"}, {"Luis", "+447700900123"}, {"Eva", "+34600333444"}}));

    // In the environment a contact is written as a name and a number with a colon between them.
    environment["QUORREL_CONTACTS"] = "Marta:+34699000111";
    EXPECT_EQ(LoadAppConfig(options("", false)).contacts, (std::vector<SampleContact>{{"Marta", "+34699000111"}}));
    // Empties the environment so that the cases below are judged by their files alone.
    environment.clear();

    EXPECT_NE(
        errorOf(options("[[contacts]]\nname = \"Ana\"\nphone_number = \"600111222\"\n")).find("international form"),
        std::string::npos);
    // Ana has a name but no number here; a contact needs both.
    EXPECT_NE(errorOf(options("[[contacts]]\nname = \"Ana\"\n")).find("name and phone_number"), std::string::npos);
    EXPECT_NE(errorOf(options("contacts = \"Ana\"\n")).find("list of tables"), std::string::npos);
}
