// quorrelctl accounts run as a real process on a running server's data folder, as an operator would.

#include "TestServer.h"

#include "server/net/client/RestClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace quorrel::test {
namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and judges it from two sides: by its exit status and output,
// and by what the running server then answers over HTTP. The fixture quotes each argument, sends
// both output streams to files in the server's data folder and reads them back into one result.
// The tests change an account with one run, then look at a fresh listing, a password sign-in or a
// database read to see the effect. Runs must follow one another, since they share the same two
// output files.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Single quotes keep the shell from interpreting spaces, dollar signs and the like. A single quote
// cannot stand inside them, so each one closes the quoting, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'. Empty text becomes '', which still counts as an argument.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class QuorrelctlAccountsTest : public ::testing::Test {
protected:
    // The output files stay in the server's own folder even when the data argument names another
    // one. A test can therefore pass a folder that does not exist: the redirections still work,
    // and nothing here creates that folder.
    Outcome accounts(const std::vector<std::string>& args, const fs::path& data)
    {
        std::string command = quoted(QUORRELCTL_PATH) + " accounts";
        for (const auto& arg : args)
            command += " " + quoted(arg);
        const fs::path out = server.dataDir() / "ctl-out", err = server.dataDir() / "ctl-err";
        command += " --data " + quoted(data.string()) + " > " + quoted(out.string()) + " 2> " + quoted(err.string());
        const int status = std::system(command.c_str());
        // The value from std::system is a wait status, so the exit code has to be extracted from
        // it. A run that did not exit normally gives -1, which matches none of the expected codes.
        // The files are complete here because the call returns only after the shell has ended.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contentOf(out), contentOf(err)};
    }
    Outcome accounts(const std::vector<std::string>& args) { return accounts(args, server.dataDir()); }

    // The sign-in service's answer to a password sign-in: "" when it succeeds, else its error message.
    std::string signInError(const std::string& email, const std::string& password) const
    {
        auto response = server::client::send(
            {"POST",
             server.url() + "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=k",
             nlohmann::json{{"email", email}, {"password", password}, {"returnSecureToken", true}}.dump(),
             {"Content-Type: application/json"}});
        return response.status == 200 ? ""
                                      : nlohmann::json::parse(response.body)["error"]["message"].get<std::string>();
    }

    // A line of `accounts list` for `email`.
    std::string listed(const std::string& email)
    {
        // Each call runs the command again, so the line shows the accounts as they are now.
        // Listings taken earlier keep their own copy of the text.
        std::istringstream lines(accounts({"list"}).out);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(email + "\t"))
                return line;
        return "";
    }

    TestServer server{TestAccess::Permissive};
};

TEST_F(QuorrelctlAccountsTest, ListVerifyDisableAndEnable)
{
    const TestAccount ana = server.createVerifiedAccount("ana@example.com", "secreto1", "Ana María");
    // Signed up over plain HTTP rather than with the helper that verifies, so this account starts
    // unverified and the verify command has something to change.
    const auto signUp = server::client::send({"POST",
                                              server.url() + "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=k",
                                              R"({"email":"luis@example.com","password":"secreto2"})",
                                              {"Content-Type: application/json"}});
    ASSERT_EQ(signUp.status, 200) << signUp.body;

    const Outcome listing = accounts({"list"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    EXPECT_TRUE(listing.out.starts_with("EMAIL\tUID\tVERIFIED\tDISABLED"));
    EXPECT_TRUE(
        listed("ana@example.com").starts_with("ana@example.com\t" + ana.uid + "\tyes\tno\tpassword\tAna María\t"));
    EXPECT_NE(listed("luis@example.com").find("\tno\tno\tpassword\t"), std::string::npos);
    // Both passwords, secreto1 and secreto2, begin with the searched text, so one search covers
    // the two.
    EXPECT_EQ(listing.out.find("secreto"), std::string::npos);

    // The capitals are deliberate: the address must find the account that was signed up in lower
    // case.
    EXPECT_EQ(accounts({"verify", "LUIS@example.com"}).status, 0);
    EXPECT_NE(listed("luis@example.com").find("\tyes\tno\t"), std::string::npos);

    // The running server sees the change at once: no sign-in, and its database refuses the old token.
    const Outcome disabled = accounts({"disable", "ana@example.com"});
    EXPECT_EQ(disabled.status, 0) << disabled.err;
    EXPECT_TRUE(signInError("ana@example.com", "secreto1").starts_with("USER_DISABLED"));
    // This token was issued before the account was disabled, so the 401 shows that a token already
    // handed out stops working too.
    EXPECT_EQ(server::client::send({"GET", server.url() + "/users.json?auth=" + ana.idToken}).status, 401);
    // Disabling must leave the verified column at yes and change only the one after it.
    EXPECT_NE(listed("ana@example.com").find("\tyes\tyes\t"), std::string::npos);

    EXPECT_EQ(accounts({"enable", "ana@example.com"}).status, 0);
    EXPECT_EQ(signInError("ana@example.com", "secreto1"), "");
}

TEST_F(QuorrelctlAccountsTest, MistakesAreReportedAndChangeNothing)
{
    const fs::path missing = server.dataDir() / "no-such-folder";
    // Status 1 is for a well-formed command that cannot be carried out, such as an unknown address
    // or a folder without a store. Status 2 is for a wrong command line: a missing argument, an
    // unknown command or none at all.
    struct Case {
        std::vector<std::string> args;
        fs::path data;
        int status;
        std::string message;
    } cases[] = {
        {{"verify", "nadie@example.com"}, server.dataDir(), 1, "no account with the e-mail address nadie@example.com"},
        {{"disable", "nadie@example.com"}, server.dataDir(), 1, "no account"},
        {{"list"}, missing, 1, "no sign-in store in"},
        {{"verify"}, server.dataDir(), 2, "expected an EMAIL"},
        {{"delete", "ana@example.com"}, server.dataDir(), 2, "unknown accounts command"},
        {{}, server.dataDir(), 2, "expected an accounts command"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = accounts(c.args, c.data);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
    // Listing a folder that does not exist must fail without creating it as a side effect.
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace
} // namespace quorrel::test
