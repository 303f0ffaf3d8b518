// The quorrel command line: what it accepts, and a clear message for what it refuses.
#include "CommandLine.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <vector>

using quorrel::app::ParseCommandLine;

namespace {

// Puts the program's name first, as in a real argument list, so line({}) has one entry rather than
// none.
QStringList line(const std::vector<const char*>& arguments)
{
    QStringList list{QStringLiteral("quorrel")};
    for (const char* argument : arguments)
        list.append(QString::fromUtf8(argument));
    return list;
}

TEST(CommandLineTest, AcceptsProfileServerConfigAndAutomation)
{
    const auto parsed = ParseCommandLine(line({"--profile", "luis_2", "--server", "http://127.0.0.1:41000", "--config",
                                               "/etc/quorrel.toml", "--automation", "e2e-1"}));
    // ASSERT rather than EXPECT, because the lines below dereference the options; a refusal prints
    // the parser's message instead.
    ASSERT_TRUE(parsed.options) << parsed.message.toStdString();
    EXPECT_EQ(parsed.options->profile, QString("luis_2"));
    EXPECT_EQ(parsed.options->serverUrl, QString("http://127.0.0.1:41000"));
    EXPECT_EQ(parsed.options->configFile, std::filesystem::path("/etc/quorrel.toml"));
    EXPECT_EQ(parsed.options->automationSocket, QString("e2e-1"));
}

// Absence has two forms here: profile and automation socket are empty strings, while server
// address and log level are unset optionals.
TEST(CommandLineTest, NoArgumentsMeanTheDefaultProfileAndNoServer)
{
    const auto parsed = ParseCommandLine(line({}));
    ASSERT_TRUE(parsed.options);
    EXPECT_TRUE(parsed.options->profile.isEmpty());
    EXPECT_FALSE(parsed.options->serverUrl);
    EXPECT_FALSE(parsed.options->logLevel);
    EXPECT_TRUE(parsed.options->automationSocket.isEmpty());
}

TEST(CommandLineTest, LogLevelAsksForDebugLinesOrFewerLines)
{
    // The upper-case "WARNING" pins two things: case does not matter for acceptance, and the level
    // comes back as typed.
    for (const char* level : {"debug", "info", "WARNING", "error"}) {
        const auto parsed = ParseCommandLine(line({"--log-level", level}));
        ASSERT_TRUE(parsed.options) << parsed.message.toStdString();
        EXPECT_EQ(parsed.options->logLevel, QString::fromLatin1(level));
    }
}

// No options together with helpRequested means "print the message and end well"; a refusal has
// neither, as CommandLineRefusalTest checks.
TEST(CommandLineTest, HelpIsNoError)
{
    const auto parsed = ParseCommandLine(line({"--help"}));
    EXPECT_FALSE(parsed.options);
    EXPECT_TRUE(parsed.helpRequested);
    EXPECT_TRUE(parsed.message.contains("--profile"));
}

// Shares the helpRequested flag with --help, so a caller handles both alike. The text is compared
// whole, unlike the help's.
TEST(CommandLineTest, VersionIsNoError)
{
    const auto parsed = ParseCommandLine(line({"--version"}));
    EXPECT_FALSE(parsed.options);
    EXPECT_TRUE(parsed.helpRequested);
    EXPECT_EQ(parsed.message, QString("quorrel " QUORREL_VERSION));
}

// The program itself, with no display and no platform chosen: it answers and ends without one.
TEST(CommandLineTest, HelpAndVersionNeedNoDisplay)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    // Any of these left in place could give the program a display or platform, and the test would
    // then prove nothing.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    for (const auto& [option, expected] : {std::pair{"--help", "--profile"}, std::pair{"--version", QUORREL_VERSION}}) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUORREL_APP_PATH), {QString::fromLatin1(option)});
        // Also false when the program could not be started, so a wrong path fails here and not in
        // the output checks.
        ASSERT_TRUE(program.waitForFinished(30000)) << option;
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        // Checked beside the exit code, which has no meaning after a crash.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << option;
        EXPECT_EQ(program.exitCode(), 0) << option << ": " << program.readAllStandardError().toStdString();
        EXPECT_TRUE(output.contains(QString::fromLatin1(expected))) << option << ": " << output.toStdString();
    }
}

struct Refusal {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold just
    // letters, digits or underscores.
    const char* name;
    std::vector<const char*> arguments;
    const char* messagePart;
};

class CommandLineRefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefusalTest, SaysWhatIsWrong)
{
    const auto parsed = ParseCommandLine(line(GetParam().arguments));
    EXPECT_FALSE(parsed.options);
    EXPECT_FALSE(parsed.helpRequested);
    // Matches a part of the message, so the wording around it may change freely.
    EXPECT_TRUE(parsed.message.contains(GetParam().messagePart)) << parsed.message.toStdString();
}

// "EmptyProfile" passes a value that is empty, while "ServerWithoutValue" ends the line after the
// option; the two must give different messages. The lambda names each case, as in
// BadLines/CommandLineRefusalTest.SaysWhatIsWrong/EmptyProfile, so one can be run by filter.
INSTANTIATE_TEST_SUITE_P(
    BadLines, CommandLineRefusalTest,
    testing::Values(
        Refusal{"ProfileWithPath", {"--profile", "../other"}, "Invalid profile name"},
        Refusal{"EmptyProfile", {"--profile", ""}, "Invalid profile name"},
        Refusal{"LongProfile", {"--profile", "a-name-that-is-far-too-long-for-a-profile"}, "Invalid profile name"},
        Refusal{"ServerNotHttp", {"--server", "ftp://host"}, "Invalid server address"},
        Refusal{"ServerNotAUrl", {"--server", "not a url"}, "Invalid server address"},
        Refusal{"ServerWithoutValue", {"--server"}, "Missing value"},
        Refusal{"UnknownOption", {"--colour", "red"}, "Unknown option"},
        Refusal{"PositionalArgument", {"extra"}, "Unexpected argument"},
        Refusal{"UnknownLogLevel", {"--log-level", "verbose"}, "Invalid log level 'verbose'"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
