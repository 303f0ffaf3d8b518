/*
 * Runs access rules against an engine and checks who may write, read, listen and query, and what
 * the rule parser says when a document is wrong. The fixture opens an engine on a temporary
 * database with one rules document and a clock that stands still, and the tests then send it
 * tables of operations and compare status codes. Rows of one table share that engine and run in
 * order, so an accepted write is part of the data that later rows are judged against. The parsing
 * tests call the parser directly, load files, or open an engine that must refuse to start. The
 * last test opens an engine with no rules set and checks the defaults.
 */
#include "server/rules/RuleSet.h"
#include "server/tree/Engine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <future>

namespace quorrel::server::rules {
namespace {

using nlohmann::json;
using server::StatusCode;
using tree::Engine;
using tree::Identity;

// The raw string needs its own delimiter because the text holds a parenthesis followed by a quote,
// as in hasChildren(['Id'])", which would end a plain raw string early. The branches are
// independent of each other except miembros, whose rule looks up the group under /grupos through
// root. Changing an expression here shifts the outcome of table rows below that name no rule, only
// a path.
constexpr const char* kRules = R"js({"rules": {
  "users": {"$uid": {
    ".read": "auth != null && auth.uid == $uid",
    ".write": "auth.uid == $uid",
    ".validate": "newData.hasChildren(['Id'])",
    "Id": {".validate": "newData.isString() && newData.val() == $uid"},
    "edad": {".validate": "newData.isNumber() && newData.val() >= 0 && newData.val() < 150"}
  }},
  "grupos": {"$g": {
    ".read": "auth != null",
    ".write": "!data.exists() || data.child('owner').val() == auth.uid",
    "owner": {".validate": "newData.val() == auth.uid || data.val() == newData.val()"}
  }},
  "miembros": {"$g": {"$uid": {".write": "auth.uid === $uid && root.child('grupos').child($g).exists()"}}},
  "publico": {".read": true, ".write": "auth.token.email_verified == true || auth.provider == 'google.com'"},
  "reloj": {".write": "newData.val() <= now", ".indexOn": ["Id"]},
  "texto": {".write": "newData.isString() && (newData.val().beginsWith('hola') && newData.val().length < 10 || newData.val() == 'x')"},
  "listas": {"$l": {".write": "newData.appendedTo(data) == auth.uid || newData.removedFrom(data) == auth.uid || newData.numChildren() > 12"}},
  "salas": {"$s": {".read": "data.child('m').containsValue('idUser', auth.uid) || data.child('n').containsValue(auth.uid)"}},
  "agenda": {".read": "query.orderByChild == 'tel' && query.equalTo != null"}
}})js";

// GoogleTest builds a new fixture for each test, so GuardWrites, GuardReads and ListsAndQueries
// start from separate databases; only rows within one test affect each other.
class Rules : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        tree::EngineOptions options;
        options.databaseFile = folder.filePath("tree.db").toStdString();
        options.rules = json::parse(kRules);
        // With the clock stopped at 1000, the /reloj rule "newData.val() <= now" has an exact
        // edge: 999 is accepted and 1001 refused. A real clock would accept both.
        options.clock = [] { return std::int64_t{1000}; };
        auto opened = Engine::open(std::move(options));
        // The status is checked before the engine is moved out; a fatal failure in SetUp also
        // keeps the test body from running with a null engine.
        ASSERT_TRUE(opened.status.ok()) << opened.status.message;
        engine = std::move(opened.engine);
        // Gives the rows about existing groups something to meet: g1 exists and belongs to alice,
        // so the "!data.exists()" half of the /grupos rule is false for it and only the owner
        // comparison can grant.
        ASSERT_EQ(write(Identity::operatorAccess(), "/grupos/g1", R"({"owner":"alice"})"), StatusCode::Ok);
    }

    // Turns the engine's callback into a plain return value: the callback fills a promise and
    // get() blocks until it has. The promise lives on this stack frame and is captured by
    // reference, so the wait must stay before the return. The callback has to come exactly once:
    // none would block the test for good, and a second set_value would throw. The value is JSON
    // text, so a string needs its own quotes inside the literal and "null" asks for a removal.
    StatusCode write(const Identity& who, const char* path, const char* value, bool isMerge = false)
    {
        std::promise<tree::WriteResult> done;
        const auto callback = [&done](tree::WriteResult r) { done.set_value(std::move(r)); };
        if (isMerge)
            engine->merge(1, who, path, json::parse(value), callback);
        else
            engine->set(1, who, path, json::parse(value), std::nullopt, callback);
        return done.get_future().get().status.code;
    }

    // Declared before the engine so that it is destroyed after it: the engine closes while its
    // database file still has a folder.
    QTemporaryDir folder;
    std::unique_ptr<Engine> engine;
};

// The claims are chosen for the /publico write rule, which takes a verified e-mail or the Google
// provider. Alice has email_verified false and no provider, so both halves fail; Bob passes by the
// first half. Gina has no email_verified at all and passes by the second, with the provider read
// from the nested firebase claim.
const Identity kAlice = Identity::user("alice", {{"email", "a@example.com"}, {"email_verified", false}});
const Identity kBob = Identity::user("bob", {{"email_verified", true}});
const Identity kGoogle = Identity::user("gina", {{"firebase", {{"sign_in_provider", "google.com"}}}});
const Identity kNobody = Identity::anonymous();

// Order matters here. The first row stores alice with her Id; the later write of 30 to her edad
// passes hasChildren(['Id']) only because that check sees the stored record with the new value
// merged in.
TEST_F(Rules, GuardWrites)
{
    // With isMerge set, the keys of the value are paths below the row's path, so "alice/edad" and
    // "bob/Id" reach two users in one operation, and one refused path refuses the operation.
    struct Case {
        const char* name;
        Identity who;
        const char* path;
        const char* value;
        bool isMerge;
        StatusCode expected;
    };
    const auto ok = StatusCode::Ok, denied = StatusCode::PermissionDenied;
    // Some rows sit on an edge. "hola tú" begins with hola and is shorter than 10; "hola mundo" is
    // exactly 10 long and fails "length < 10". "x" fails the whole && group and passes through the
    // || after it. Giving g1's owner as bob passes .write, since alice owns it, but fails
    // .validate: bob is neither alice's uid nor the stored owner. Writing /users is refused
    // although the $uid rule below would accept alice's part, because a grant works downwards from
    // its node.
    const std::vector<Case> cases{
        {"$uid matches auth.uid", kAlice, "/users/alice", R"({"Id":"alice"})", false, ok},
        {"someone else's node", kBob, "/users/alice", R"({"Id":"alice"})", false, denied},
        {"nobody signed in", kNobody, "/users/alice", R"({"Id":"alice"})", false, denied},
        {".validate with $uid", kAlice, "/users/alice", R"({"Id":"bob"})", false, denied},
        {".validate hasChildren", kAlice, "/users/alice", R"({"nombre":"A"})", false, denied},
        {".validate of a child in the value", kAlice, "/users/alice", R"({"Id":"alice","edad":200})", false, denied},
        {".validate above sees the new data", kAlice, "/users/alice/edad", "30", false, ok},
        {".validate of the written node", kAlice, "/users/alice/edad", "-1", false, denied},
        {".validate is skipped for removals", kAlice, "/users/alice/edad", "null", false, ok},
        {"merge inside own node", kAlice, "/users/alice", R"({"edad":5,"Id":"alice"})", true, ok},
        {"merge touching another user", kAlice, "/users", R"({"alice/edad":6,"bob/Id":"bob"})", true, denied},
        {"data: owner may write", kAlice, "/grupos/g1/nombre", R"("Navidad")", false, ok},
        {"data: non-owner may not", kBob, "/grupos/g1/nombre", R"("Otra")", false, denied},
        {"data: anyone creates a new group", kBob, "/grupos/g2", R"({"owner":"bob"})", false, ok},
        {"data vs newData in .validate", kAlice, "/grupos/g1/owner", R"("bob")", false, denied},
        {"root: the group exists", kBob, "/miembros/g1/bob", "true", false, ok},
        {"root: no such group", kBob, "/miembros/g9/bob", "true", false, denied},
        {"two $variables", kBob, "/miembros/g1/alice", "true", false, denied},
        {"auth.token claim", kBob, "/publico/x", "1", false, ok},
        {"auth.provider", kGoogle, "/publico/x", "2", false, ok},
        {"claim false", kAlice, "/publico/x", "3", false, denied},
        {"now: not in the future", kAlice, "/reloj", "999", false, ok},
        {"now: in the future", kAlice, "/reloj", "1001", false, denied},
        {"string methods", kAlice, "/texto", R"("hola tú")", false, ok},
        {"string length", kAlice, "/texto", R"("hola mundo")", false, denied},
        {"|| after a false &&", kAlice, "/texto", R"("x")", false, ok},
        {"a method on the wrong type is false", kAlice, "/texto", "5", false, denied},
        {"no rule grants", kAlice, "/otro", "1", false, denied},
        {"a rule below does not grant above", kAlice, "/users", R"({"alice":{"Id":"alice"}})", false, denied},
        {"the operator bypasses rules", Identity::operatorAccess(), "/otro", "1", false, ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(write(c.who, c.path, c.value, c.isMerge), c.expected) << c.name;
}

// Apart from g1 nothing is stored, so reading /users/alice succeeds on a node that does not exist.
// The expected codes therefore come from the rules alone, not from whether there is data.
TEST_F(Rules, GuardReads)
{
    struct Case {
        const char* name;
        Identity who;
        const char* path;
        StatusCode expected;
    };
    const auto ok = StatusCode::Ok, denied = StatusCode::PermissionDenied;
    const std::vector<Case> cases{
        {"own node", kAlice, "/users/alice", ok},
        {"cascades below", kAlice, "/users/alice/Id/deeper", ok},
        {"someone else's node", kBob, "/users/alice", denied},
        {"above the grant", kAlice, "/users", denied},
        {"literal true for nobody", kNobody, "/publico/a/b", ok},
        {"signed-in only", kNobody, "/grupos/g1", denied},
        {"signed-in", kBob, "/grupos/g1", ok},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine->get(c.who, c.path).status.code, c.expected) << c.name;
        // The same path is tried again as a listener without a query, since get and listen must
        // reach the same decision; a rule enforced in one alone would let data out through the
        // other.
        tree::ListenRequest request{c.path, std::nullopt, std::nullopt, ""};
        EXPECT_EQ(engine->listen(9, c.who, request, [](const tree::ListenerEvent&) {}).code, c.expected) << c.name;
    }
}

// Lists kept by position: an entry appended or removed by the one it names, in key order ("10"
// after "2"); whole-value comparison; a read allowed for one kind of query only.
TEST_F(Rules, ListsAndQueries)
{
    // Eleven entries are the fewest that give a two-digit key: u0 to u9 take 0 to 9 and alice gets
    // 10. Sorted as text, "10" would come between "1" and "2" and she would no longer count as the
    // last entry.
    json eleven = json::array();
    for (int i = 0; i < 10; ++i)
        eleven.push_back("u" + std::to_string(i));
    eleven.push_back("alice");
    json ten = eleven;
    ten.erase(ten.end() - 1);
    // The operator stores the starting lists because the /listas rule would not let a user create
    // them: l1 with alice in it, l2 without her.
    ASSERT_EQ(write(Identity::operatorAccess(), "/listas/l1", eleven.dump().c_str()), StatusCode::Ok);
    ASSERT_EQ(write(Identity::operatorAccess(), "/listas/l2", ten.dump().c_str()), StatusCode::Ok);
    ASSERT_EQ(
        write(
            Identity::operatorAccess(), "/salas",
            R"({"s1":{"m":[{"idUser":"bob","visible":true},{"idUser":"alice","visible":false}]},"s2":{"n":["bob"]}})"),
        StatusCode::Ok);
    ASSERT_EQ(write(Identity::operatorAccess(), "/agenda", R"({"a":{"tel":"1"},"b":{"tel":"2"}})"), StatusCode::Ok);

    // Holds the same eleven values as the accepted list, with alice at position 3 instead of the
    // end, so it tells a real append from a mere comparison of contents.
    json middle = ten;
    middle.insert(middle.begin() + 3, "alice");
    // Stays at twelve entries on purpose. The /listas rule also grants anything with more than 12
    // children, so a thirteenth would be accepted for the wrong reason.
    json twoMore = eleven;
    twoMore.push_back("bob");
    json withoutU4 = eleven;
    withoutU4.erase(withoutU4.begin() + 4);
    json swapped = ten;
    std::swap(swapped[0], swapped[1]);
    struct Case {
        const char* name;
        Identity who;
        const char* path;
        json value;
        StatusCode expected;
    };
    const auto ok = StatusCode::Ok, denied = StatusCode::PermissionDenied;
    // An accepted row changes the list that later rows are compared with: after the first one, l2
    // holds eleven entries. The l3 row writes thirteen numbers as bob, where no uid is involved,
    // and passes by the count alone, 13 > 12.
    for (const Case& c : std::vector<Case>{
             {"appends herself", kAlice, "/listas/l2", eleven, ok},
             {"appends someone else", kBob, "/listas/l2", eleven, denied},
             {"appends herself and another", kAlice, "/listas/l2", twoMore, denied},
             {"puts herself in the middle", kAlice, "/listas/l2", middle, denied},
             {"removes herself, the eleventh", kAlice, "/listas/l1", ten, ok},
             {"removes another", kAlice, "/listas/l1", withoutU4, denied},
             {"removes herself and reorders", kAlice, "/listas/l1", swapped, denied},
             {"removes herself from a list without her", kAlice, "/listas/l2", json::array({"u0"}), denied},
             {"numChildren", kBob, "/listas/l3", json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), ok},
         }) {
        EXPECT_EQ(write(c.who, c.path, c.value.dump().c_str()), c.expected) << c.name;
    }

    // Alice's entry is the second one in m and has visible false; containsValue looks at idUser
    // only, so neither matters.
    EXPECT_EQ(engine->get(kAlice, "/salas/s1").status.code, ok) << "a child's idUser holds her id";
    EXPECT_EQ(engine->get(kBob, "/salas/s1").status.code, ok);
    EXPECT_EQ(engine->get(kGoogle, "/salas/s1").status.code, denied);
    // s2 has no m at all. The missing child has to count as false and not fail the expression, or
    // the second half, which finds bob in n, would never grant.
    EXPECT_EQ(engine->get(kBob, "/salas/s2").status.code, ok) << "a child holds his id";
    EXPECT_EQ(engine->get(kAlice, "/salas/s2").status.code, denied);

    // Values arrive as in a REST query string, where strings are JSON; hence the quotes inside the
    // quotes.
    const auto query = [](const std::map<std::string, std::string>& params) { return tree::Query::fromRest(params); };
    EXPECT_EQ(engine->get(kAlice, "/agenda", query({{"orderBy", "\"tel\""}, {"equalTo", "\"2\""}})).status.code, ok);
    // Without a query the rule's first comparison already fails. The next two reads break one half
    // each: startAt leaves equalTo null, and ordering by nombre is not ordering by tel.
    EXPECT_EQ(engine->get(kAlice, "/agenda").status.code, denied);
    EXPECT_EQ(engine->get(kAlice, "/agenda", query({{"orderBy", "\"tel\""}, {"startAt", "\"1\""}})).status.code,
              denied);
    EXPECT_EQ(engine->get(kAlice, "/agenda", query({{"orderBy", "\"nombre\""}, {"equalTo", "\"2\""}})).status.code,
              denied);
    tree::ListenRequest listen{"/agenda", query({{"orderBy", "\"tel\""}, {"equalTo", "\"1\""}}), 1, ""};
    EXPECT_EQ(engine->listen(9, kAlice, listen, [](const tree::ListenerEvent&) {}).code, ok);
}

// Messages are compared in full, so rewording one in the parser means changing its row here.
TEST(RuleParsing, NamesTheRuleThatDoesNotParse)
{
    struct Case {
        const char* document;
        const char* message;
    };
    // Columns count from 1. In "(auth != null" the text is 13 characters long, so the missing
    // parenthesis is reported at column 14; in "auth @ 1" the sign is the sixth character.
    // Wildcards appear in paths under their own name, as in /users/$uid, and a $ name is known
    // only at or below the node that declares it.
    const std::vector<Case> cases{
        {R"({"rules":{"users":{"$uid":{".write":"auht.uid == $uid"}}}})",
         R"(rule ".write" at /users/$uid: unknown variable 'auht' at column 1)"},
        {R"({"rules":{"a":{".read":"$uid == 'x'"}}})", R"(rule ".read" at /a: unknown variable '$uid' at column 1)"},
        {R"({"rules":{"a":{".read":"auth != null &&"}}})", R"(rule ".read" at /a: unexpected end of expression)"},
        {R"({"rules":{"a":{".read":"(auth != null"}}})", R"(rule ".read" at /a: expected ')' at column 14)"},
        {R"({"rules":{"a":{".read":"'open"}}})", R"(rule ".read" at /a: unterminated string starting at column 1)"},
        {R"({"rules":{"a":{".read":"auth @ 1"}}})", R"(rule ".read" at /a: unexpected character '@' at column 6)"},
        {R"({"rules":{"a":{".read":5}}})", R"(rule ".read" at /a must be a string or a boolean)"},
        {R"({"rules":{"a":{".writ":"true"}}})", R"(unknown rule ".writ" at /a)"},
        {R"({"rules":{"a":{"$x":{},"$y":{}}}})", R"(two wildcards ($x, $y) at /a)"},
        {R"({"rules":{"$x":{"$x":{}}}})", R"(wildcard $x at /$x is already used above)"},
        {R"({"rules":{"a":"true"}})", R"(rules at /a must be an object)"},
        {R"({"rules":{"a#b":{}}})", R"(rules at /: key "a#b" contains '#')"},
        {R"({"reglas":{}})", R"(a rules document must be an object with the single key "rules")"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(RuleSet::parse(json::parse(c.document), error)) << c.document;
        EXPECT_EQ(error, c.message) << c.document;
    }
}

TEST(RuleParsing, RulesFilesAndStartUp)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto path = [&](const char* name) { return std::filesystem::path(folder.filePath(name).toStdString()); };
    // These streams are temporaries, closed at the end of their statement, so the contents are on
    // disk before anything loads them. The first file has both kinds of comment, which json::parse
    // refuses by default; loading has to allow them.
    std::ofstream(path("commented.json")) << "// operator notes\n{\"rules\": {/* all */ \".read\": true}}";
    std::ofstream(path("broken.json")) << "{\"rules\": {";
    std::ofstream(path("bad-rule.json")) << R"({"rules":{"x":{".write":"newData.val() =="}}})";

    std::string error;
    EXPECT_TRUE(RuleSet::load(path("commented.json"), error)) << error;
    EXPECT_FALSE(RuleSet::load(path("missing.json"), error));
    EXPECT_EQ(error, "cannot read the rules file " + path("missing.json").string());
    EXPECT_FALSE(RuleSet::load(path("broken.json"), error));
    EXPECT_EQ(error, "the rules file " + path("broken.json").string() + " is not valid JSON");

    // A rule that does not parse stops the engine from opening, and nothing is created.
    tree::EngineOptions options;
    options.databaseFile = path("tree.db");
    options.rulesFile = path("bad-rule.json");
    const auto opened = Engine::open(options);
    EXPECT_FALSE(opened.engine);
    EXPECT_EQ(opened.status.code, StatusCode::InvalidData);
    // The text is built up by layers: the engine's prefix, then the file's name, then the parser's
    // message with rule and path.
    EXPECT_EQ(opened.status.message,
              "invalid rules: the rules file " + path("bad-rule.json").string()
                  + R"(: rule ".write" at /x: unexpected end of expression)");
    // Holds only while the rules are checked before the database is opened.
    EXPECT_FALSE(std::filesystem::exists(path("tree.db")));
}

// Neither rules nor rulesFile is set, which selects the defaults. Bob reading the 1 that alice
// wrote shows both that her write was stored and that access is not tied to the writer.
TEST(RuleDefaults, SignedInUsersReadAndWrite)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    tree::EngineOptions options;
    options.databaseFile = folder.filePath("tree.db").toStdString();
    auto opened = Engine::open(options);
    ASSERT_TRUE(opened.status.ok());
    Engine& engine = *opened.engine;
    const auto set = [&](const Identity& who) {
        std::promise<StatusCode> done;
        engine.set(1, who, "/any/where", 1, std::nullopt, [&](tree::WriteResult r) { done.set_value(r.status.code); });
        return done.get_future().get();
    };
    EXPECT_EQ(set(kNobody), StatusCode::PermissionDenied);
    EXPECT_EQ(engine.get(kNobody, "/any").status.code, StatusCode::PermissionDenied);
    EXPECT_EQ(set(kAlice), StatusCode::Ok);
    EXPECT_EQ(engine.get(kBob, "/any/where").value, 1);
}

} // namespace
} // namespace quorrel::server::rules
