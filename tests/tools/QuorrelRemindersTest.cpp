// quorrel-reminders run as a real process against a real server and its mail folder, on fixed days.

#include "TestServer.h"
#include "server/auth/MailHeaders.h"
#include "server/net/client/RestClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

#include <sys/wait.h>

namespace fs = std::filesystem;
using nlohmann::json;
using quorrel::test::TestServer;

namespace {

// Binary mode keeps the CRLF line ends that the header checks search for. A missing file reads as
// an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Wraps text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Builds the expected line with the server's own header encoder, so a test states the readable
// subject and need not spell out the encoded form. The closing CRLF makes the match run to the end
// of the line.
std::string subjectLine(const std::string& subject)
{
    return "Subject: " + quorrel::server::auth::encodedHeaderWord(subject) + "\r\n";
}

// What one run left behind: the exit status, or -1 when the shell did not exit normally, and the
// text from standard error.
struct Outcome {
    int status;
    std::string err;
};

// Gives each test its own server and scratch folder. The tool gets the server's address and data
// folder on its command line, while the test seeds and inspects the same data through put() and
// get().
class QuorrelRemindersTest : public testing::Test {
protected:
    // Process id and test name keep tests running side by side apart; the removal clears what an
    // earlier run with the same id may have left.
    QuorrelRemindersTest()
        : folder(fs::temp_directory_path()
                 / ("quorrel-reminders-" + std::to_string(::getpid()) + "-"
                    + testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~QuorrelRemindersTest() override { fs::remove_all(folder); }

    // Runs the tool on `today` with a configuration file holding `settings` under [auth].
    Outcome runOn(const std::string& today, const std::string& settings)
    {
        // The temporary stream closes at the end of this statement, so the configuration is on
        // disk before the tool starts.
        std::ofstream(folder / "config.toml") << "[auth]\nmail_from = \"Quorrel <avisos@quorrel.example>\"\n"
                                              << settings;
        std::string command = quoted(QUORREL_REMINDERS_PATH) + " --config " + quoted((folder / "config.toml").string())
            + " --data " + quoted(server.dataDir().string()) + " --server " + quoted(server.url()) + " --today " + today
            + " 2> " + quoted((folder / "stderr").string());
        int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code, so it must be unpacked before it is
        // compared with 0, 1 or 2.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(folder / "stderr")};
    }

    Outcome runWithMailFolder(const std::string& today)
    {
        // A dumped JSON string is quoted and escaped in a way TOML also reads, so the path needs
        // no quoting of its own.
        return runOn(today, "mail_folder = " + json(mailFolder().string()).dump() + "\n");
    }

    fs::path mailFolder() const { return folder / "mail"; }

    // Reads each file in the mail folder as one mail. Directory order is unspecified, so tests
    // must not rely on it; a folder not yet created counts as no mail.
    std::vector<std::string> mails() const
    {
        std::vector<std::string> out;
        if (fs::exists(mailFolder()))
            for (const auto& entry : fs::directory_iterator(mailFolder()))
                out.push_back(readFile(entry.path()));
        return out;
    }

    // Stores a value with the operator's token. ASSERT_EQ leaves only this function, so a failed
    // write marks the test as failed but the caller goes on.
    void put(const std::string& path, const json& value)
    {
        quorrel::server::client::RestRequest request;
        request.method = "PUT";
        request.url = server.url() + path + ".json";
        request.body = value.dump();
        request.headers = {"Authorization: Bearer " + server.operatorToken()};
        ASSERT_EQ(quorrel::server::client::send(request).status, 200) << path;
    }

    // The status is not looked at: a path with no data is expected to come back as JSON null, and
    // a body that is not JSON throws.
    json get(const std::string& path)
    {
        quorrel::server::client::RestRequest request;
        request.url = server.url() + path + ".json";
        request.headers = {"Authorization: Bearer " + server.operatorToken()};
        return json::parse(quorrel::server::client::send(request).body);
    }

    // Ana runs "Navidad en familia" (draw today, 20/12, gifts on 22/12) with Beto, Carla (who asked for no
    // reminders) and Dani (whose stored address is not one); Beto is also in a drawn group with the same gift
    // date; two more groups are not due or carry dates that do not parse.
    void seedTree()
    {
        // Dani's address holds a line break followed by a Bcc line. Copied into a mail as it
        // stands, it would add a header, which the test looks for in each mail sent.
        put("/users",
            {
                {"ana", {{"Id", "ana"}, {"DisplayName", "Ana"}, {"Email", "ana@example.com"}}},
                {"beto", {{"Id", "beto"}, {"DisplayName", "Beto"}, {"Email", "beto@example.com"}}},
                {"carla", {{"Id", "carla"}, {"DisplayName", "Carla"}, {"Email", "carla@example.com"}}},
                {"dani",
                 {{"Id", "dani"}, {"DisplayName", "Dani"}, {"Email", "dani@example.com\r\nBcc: x@example.com"}}},
            });
        put("/reminderOptOut/carla", true);
        // Seen from 20/12: -familia is due for both its draw and its gifts, two days off; -oficina
        // has the same dates but is already drawn, so just its gifts count. In -raro one date is a
        // word and the other has the right shape but names no real day. -lejos had its draw the
        // day before and its gifts are five days away.
        put("/groups",
            {
                {"-familia",
                 {{"IdGroup", "-familia"},
                  {"GroupName", "Navidad en familia"},
                  {"AdminUser", "ana"},
                  {"Members", {"ana", "beto", "carla", "dani"}},
                  {"State", 0},
                  {"DrawDate", "20/12/2026"},
                  {"GiftDate", "22/12/2026"}}},
                {"-oficina",
                 {{"IdGroup", "-oficina"},
                  {"GroupName", "Oficina\r\nBcc: intruso@example.com"},
                  {"AdminUser", "ana"},
                  {"Members", {"ana", "beto"}},
                  {"State", 2},
                  {"DrawDate", "20/12/2026"},
                  {"GiftDate", "22/12/2026"},
                  {"Pairings", {{{"Visible", "beto"}, {"Secret", "ana"}}, {{"Visible", "ana"}, {"Secret", "beto"}}}}}},
                {"-raro",
                 {{"GroupName", "Fechas raras"},
                  {"AdminUser", "ana"},
                  {"Members", {"ana"}},
                  {"State", 0},
                  {"DrawDate", "mañana"},
                  {"GiftDate", "31/02/2026"}}},
                {"-lejos",
                 {{"GroupName", "Lejos"},
                  {"AdminUser", "ana"},
                  {"Members", {"ana"}},
                  {"State", 0},
                  {"DrawDate", "19/12/2026"},
                  {"GiftDate", "25/12/2026"}}},
            });
    }

    // Declared before folder and so built first; it is there before the constructor's body runs.
    TestServer server;
    const fs::path folder;
};

} // namespace

// Follows one data tree through three runs: the first sends and records, the second on the same
// day finds the records and stays silent, and the third reacts to a changed gift date.
TEST_F(QuorrelRemindersTest, SendsEachDueReminderOnceRecordsItAndSkipsBadDates)
{
    seedTree();
    auto first = runWithMailFolder("2026-12-20");
    ASSERT_EQ(first.status, 0) << first.err;

    // Ana: the draw day of her open group and its gift date; Beto: the gift date of both his groups.
    const auto sent = mails();
    std::multiset<std::string> seen;
    for (const auto& mail : sent) {
        // The marker "\r\nTo: " is six characters long, so the address starts six after its
        // position. The search for the line's end starts two later, past the marker's own CRLF,
        // which it would otherwise find.
        const std::string to = mail.substr(mail.find("\r\nTo: ") + 6,
                                           mail.find("\r\n", mail.find("\r\nTo: ") + 2) - mail.find("\r\nTo: ") - 6);
        const bool draw =
            mail.find(subjectLine("Hoy es el día del sorteo de «Navidad en familia»")) != std::string::npos;
        seen.insert(to + (draw ? " draw" : " gift"));
        EXPECT_NE(mail.find("con el asunto «Baja»"), std::string::npos);
        EXPECT_NE(mail.find("List-Unsubscribe: <mailto:avisos@quorrel.example?subject=Baja>"), std::string::npos);
        EXPECT_EQ(mail.find("\nBcc:"), std::string::npos) << mail;
    }
    // A multiset keeps duplicates, so Ana's and Beto's two gift mails each must both be there.
    // Carla and Dani must be absent.
    EXPECT_EQ(seen,
              (std::multiset<std::string>{"<ana@example.com> draw", "<ana@example.com> gift", "<ana@example.com> gift",
                                          "<beto@example.com> gift", "<beto@example.com> gift"}));

    // Beto's mail of the drawn group names him and the group, never his giver.
    bool betoOffice = false;
    for (const auto& mail : sent) {
        if (mail.find("<beto@example.com>") == std::string::npos || mail.find("Oficina") == std::string::npos)
            continue;
        betoOffice = true;
        // The CR and the LF in the stored name each become a space, hence the two spaces before
        // Bcc: the text stays, but on the subject's own line.
        EXPECT_NE(
            mail.find(subjectLine("Faltan 2 días para la entrega de regalos de «Oficina  Bcc: intruso@example.com»")),
            std::string::npos);
        EXPECT_NE(mail.find("Hola, Beto:"), std::string::npos);
        EXPECT_NE(
            mail.find("Faltan 2 días para la entrega de regalos de «Oficina  Bcc: intruso@example.com», el 22/12/2026"),
            std::string::npos);
        // The pairing makes Ana the secret partner of Beto. This is a plain substring search over
        // the whole mail, so a new wording with a word such as "semana" would fail it too.
        EXPECT_EQ(mail.find("Ana"), std::string::npos);
        EXPECT_EQ(mail.find("ana"), std::string::npos);
    }
    EXPECT_TRUE(betoOffice);

    EXPECT_EQ(get("/reminders/-familia/drawDay"), json::parse(R"({"date":"20/12/2026","sentTo":{"ana":true}})"));
    // Carla and Dani are not listed: the record names those a mail went to, not the whole group.
    EXPECT_EQ(get("/reminders/-familia/giftInTwoDays"),
              json::parse(R"({"date":"22/12/2026","sentTo":{"ana":true,"beto":true}})"));
    EXPECT_NE(first.err.find("group -raro skipped: its DrawDate is not a dd/MM/yyyy date"), std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find("group -raro skipped: its GiftDate is not a dd/MM/yyyy date"), std::string::npos);
    EXPECT_NE(first.err.find("user dani of group -familia has no usable e-mail address"), std::string::npos);
    // All seeded addresses, Dani's included, share this domain, so one search covers them.
    EXPECT_EQ(first.err.find("example.com"), std::string::npos) << "no address in the log";

    // A second run the same day sends nothing more.
    auto second = runWithMailFolder("2026-12-20");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(mails().size(), sent.size());

    // A gift date moved later is a new date to remind of; the old one is not reminded again.
    put("/groups/-oficina/GiftDate", "23/12/2026");
    // On 21/12 the moved date is two days away, while that of -familia is one day away. So just
    // Ana and Beto of -oficina get a mail, 5 + 2 = 7 in all.
    auto moved = runWithMailFolder("2026-12-21");
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(mails().size(), sent.size() + 2);
    // Both were already listed for 22/12 and were still mailed: sentTo counts only for the date
    // stored beside it.
    EXPECT_EQ(get("/reminders/-oficina/giftInTwoDays"),
              json::parse(R"({"date":"23/12/2026","sentTo":{"ana":true,"beto":true}})"));
}

TEST_F(QuorrelRemindersTest, AMailThatCannotBeSentIsNotRecordedAndFailsTheRun)
{
    seedTree();
    // Nothing listens on port 1: the relay refuses every mail.
    auto failed = runOn("2026-12-20", "smtp_url = \"smtp://127.0.0.1:1\"\n");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("Cannot send mail through the SMTP relay"), std::string::npos) << failed.err;
    // Nothing at all may be recorded, or the next run would take these reminders as sent.
    EXPECT_EQ(get("/reminders"), nullptr);

    // The next run, with mail working again, sends them all.
    auto retried = runWithMailFolder("2026-12-20");
    ASSERT_EQ(retried.status, 0) << retried.err;
    // The same five mails as on a first run: three to Ana and two to Beto.
    EXPECT_EQ(mails().size(), 5u);
}

TEST_F(QuorrelRemindersTest, BadArgumentsAndAnUnreachableServerFailWithAMessage)
{
    // Status 2 stands for wrong arguments, 1 for a run that failed. The tool wants ISO dates here,
    // although the stored ones are dd/MM/yyyy.
    auto badDay = runOn("20/12/2026", "");
    EXPECT_EQ(badDay.status, 2);
    EXPECT_NE(badDay.err.find("--today takes a date as YYYY-MM-DD"), std::string::npos) << badDay.err;

    server.stop();
    auto unreachable = runOn("2026-12-20", "");
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_NE(unreachable.err.find("cannot reach"), std::string::npos) << unreachable.err;
}
