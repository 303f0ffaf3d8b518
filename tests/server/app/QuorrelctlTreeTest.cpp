// quorrelctl tree run as a real process against a real server, as an operator would use it.

#include "TestServer.h"
#include "server/net/client/RestClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace fs = std::filesystem;
using nlohmann::json;
using quorrel::test::TestAccess;
using quorrel::test::TestServer;

namespace {

// What one run of the tool left behind. The status is the exit code, or -1 if the shell that ran
// it did not exit normally.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Wraps a text for a POSIX shell so that it arrives as one unchanged argument. Nothing is special
// inside single quotes except the quote itself, which is written by closing, adding an escaped
// quote and opening again: it's becomes 'it'\''s'. The JSON arguments depend on this for their
// double quotes, braces and spaces.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Returns the bytes unchanged. A file that cannot be opened gives an empty string, so a missing
// output shows up as a failed comparison or parse.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool through the shell and captures its streams in a folder named after the process and
// the test, so tests running in parallel processes do not overwrite each other's files.
class QuorrelctlTreeTest : public testing::Test {
protected:
    QuorrelctlTreeTest()
        : folder(fs::temp_directory_path()
                 / ("quorrelctl-tree-" + std::to_string(::getpid()) + "-"
                    + testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        // A run that was killed may have left a folder with the same name, so it is cleared before
        // use.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~QuorrelctlTreeTest() override { fs::remove_all(folder); }

    Outcome run(const std::vector<std::string>& args, const std::string& input = "")
    {
        // The temporary stream closes at the end of this statement, so the input is on disk before
        // the command starts. The file is written even for an empty input: the redirection needs
        // it to exist, and an earlier call's input must not remain.
        std::ofstream(folder / "stdin", std::ios::binary) << input;
        std::string command = quoted(QUORRELCTL_PATH) + " tree";
        for (const auto& arg : args) {
            command += " " + quoted(arg);
        }
        command += " < " + quoted((folder / "stdin").string()) + " > " + quoted((folder / "stdout").string()) + " 2> "
            + quoted((folder / "stderr").string());
        int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code, hence the macros. Both outputs are
        // read now because the next run overwrites the files.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(folder / "stdout"), readFile(folder / "stderr")};
    }

    // As the operator of `server`: its URL and its data folder (where the token is read from).
    Outcome runOn(const TestServer& server, std::vector<std::string> args, const std::string& input = "")
    {
        // The slash added to the URL also checks that the tool copes with one at the end of the
        // server address.
        args.insert(args.end(), {"--server", server.url() + "/", "--data", server.dataDir().string()});
        return run(args, input);
    }

    const fs::path folder;
};

} // namespace

TEST_F(QuorrelctlTreeTest, GetSetUpdateDeleteAsTheOperator)
{
    TestServer server{TestAccess::Permissive};
    ASSERT_EQ(runOn(server, {"set", "/grupos/g1", R"({"Nombre":"Amigos","Miembros":["ana","beto"]})"}).status, 0);
    // The update keeps the fields it does not name, and a key with a slash is a path:
    // "Ajustes/Fecha" sets Fecha inside Ajustes. The target path also works without its leading
    // slash.
    ASSERT_EQ(runOn(server, {"update", "grupos/g1", R"({"Presupuesto":20,"Ajustes/Fecha":"2026-12-24"})"}).status, 0);
    // JSON from standard input, and a key that needs encoding in the URL.
    auto fromInput = runOn(server, {"set", "/notas/año nuevo"}, "\"¡Feliz año!\"\n");
    ASSERT_EQ(fromInput.status, 0) << fromInput.err;

    auto group = runOn(server, {"get", "/grupos/g1"});
    ASSERT_EQ(group.status, 0) << group.err;
    // The array comes back as an object keyed by position, "0" for ana and "1" for beto. Parsing
    // both sides makes the order of keys and the spacing irrelevant.
    EXPECT_EQ(json::parse(group.out), json::parse(R"({"Nombre":"Amigos","Miembros":{"0":"ana","1":"beto"},
        "Presupuesto":20,"Ajustes":{"Fecha":"2026-12-24"}})"));
    EXPECT_EQ(json::parse(runOn(server, {"get", "/notas/año nuevo"}).out), "¡Feliz año!");

    ASSERT_EQ(runOn(server, {"delete", "/grupos/g1/Miembros"}).status, 0);
    EXPECT_FALSE(json::parse(runOn(server, {"get", "/grupos/g1"}).out).contains("Miembros"));
    // Reading a path that holds nothing prints null, which is still valid JSON.
    EXPECT_EQ(json::parse(runOn(server, {"get", "/nada"}).out), nullptr);
}

TEST_F(QuorrelctlTreeTest, ExportThenImportCopiesTheWholeTree)
{
    TestServer source{TestAccess::Permissive};
    const json tree = json::parse(R"({"usuarios":{"u1":{"Nombre":"Ana"}},"grupos":{"g1":{"Nombre":"Amigos"}}})");
    // Without a file name, import reads the tree from standard input; below it is given a file.
    // Export likewise writes to a file or to standard output.
    ASSERT_EQ(runOn(source, {"import"}, tree.dump()).status, 0);
    const fs::path file = folder / "export.json";
    ASSERT_EQ(runOn(source, {"export", file.string()}).status, 0);
    EXPECT_EQ(json::parse(readFile(file)), tree);

    TestServer target{TestAccess::Permissive};
    // This value is not in the exported file, so it must be gone after the import for the final
    // comparison to hold.
    ASSERT_EQ(runOn(target, {"set", "/viejo", "1"}).status, 0);
    ASSERT_EQ(runOn(target, {"import", file.string()}).status, 0);
    EXPECT_EQ(json::parse(runOn(target, {"export"}).out), tree); // import replaces, it does not merge
}

TEST_F(QuorrelctlTreeTest, FailuresExitNonZeroWithAMessageAndChangeNothing)
{
    TestServer server{TestAccess::Permissive};
    ASSERT_EQ(runOn(server, {"set", "/a", "1"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string message;
    };
    const std::string url = server.url();
    const std::string data = server.dataDir().string();
    // These cases use run, not runOn, because each needs its own mix of options: a wrong token, a
    // folder that does not exist, or a token and a folder together. The 400 and 401 are answers
    // from the server; the other messages come from the tool.
    for (const Case& c : {
             Case{{"set", "/a", "{no json", "--server", url, "--data", data}, "", "not valid JSON"},
             Case{{"update", "/a", "5", "--server", url, "--data", data}, "", "JSON object"},
             Case{{"set", "/a.b", "2", "--server", url, "--data", data}, "", "400"},
             Case{{"set", "/a", "2", "--server", url, "--token", "wrong"}, "", "401"},
             Case{{"get", "/a", "--server", url, "--data", (folder / "missing").string()}, "", "operator"},
             Case{{"get", "/a", "--server", url, "--data", data, "--token", "t"}, "", "not both"},
             Case{{"frobnicate", "--server", url, "--data", data}, "", "unknown tree command"},
         }) {
        auto outcome = run(c.args, c.input);
        EXPECT_NE(outcome.status, 0) << c.args[0];
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.args[0] << ": " << outcome.err;
    }
    // Several of the refused commands aimed at /a, so the 1 stored at the start shows that none of
    // them took effect.
    EXPECT_EQ(json::parse(runOn(server, {"get", "/a"}).out), 1);

    const std::string stoppedUrl = server.url();
    server.stop();
    // The token is given directly, so no data folder is involved and the failure comes from the
    // stopped server.
    auto unreachable = run({"get", "/a", "--server", stoppedUrl, "--token", "t"});
    EXPECT_NE(unreachable.status, 0);
    EXPECT_NE(unreachable.err.find("cannot reach"), std::string::npos) << unreachable.err;
}
