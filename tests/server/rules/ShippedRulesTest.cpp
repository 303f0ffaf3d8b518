// The rules that ship, through a real server's REST API: each write of the app's flows tried by
// the user the flow has write it and by a wrong one (another member, an outsider, an unverified
// account), each from the same stored tree. A row per write of a new feature goes in the tables.

#include "TestServer.h"
#include "server/net/client/RestClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace quorrel::test {
namespace {

using nlohmann::json;
namespace client = server::client;

// A refusal is 401 even when the token is valid and only the rule says no, so the tables use the
// same code for a stranger and for a signed-in user without the right.
constexpr long kOk = 200, kRefused = 401;

// Holds a running server, the accounts and a reference tree. Reads need the tree stored once,
// while tables of writes go through expectEach, which stores it again before each row. The user
// ids come with the accounts at run time, so paths and records are built through uid() and cannot
// be constants.
class ShippedRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ana, bea, carla, eve and dan belong to g1 and zoe to no group. In the tables ana is the
        // administrator, eve mostly the ordinary member who must be refused, and zoe the outsider.
        for (const char* name : {"ana", "bea", "carla", "eve", "dan", "zoe"})
            people[name] = server.createVerifiedAccount(std::string(name) + "@example.com", "secreto1");
        // Signed up, never verified: its ID token is valid but opens nothing.
        const std::string signUp = server.url() + "/identitytoolkit.googleapis.com/v1/accounts:signUp?key=test";
        // Goes through the public sign-up call and not the helper above, because the helper's
        // accounts are already verified. Nothing here follows up the e-mail, so the token stays
        // that of an unverified account.
        const auto answer = client::send(
            {"POST",
             signUp,
             json{{"email", "una@example.com"}, {"password", "secreto1"}, {"returnSecureToken", true}}.dump(),
             {"Content-Type: application/json"}});
        ASSERT_EQ(answer.status, 200) << answer.body;
        unverifiedToken = json::parse(answer.body).at("idToken");
        // Has to come after the loop: the tree looks up the uid of each person, and an account not
        // yet created would make the lookup throw.
        baseline = tree();
    }

    // at() throws for a name without an account, so a misspelt name in a table stops the test
    // instead of quietly writing an empty id. "una" and "nobody" have no entry and cannot be used
    // here.
    std::string uid(const std::string& name) { return people.at(name).uid; }

    // The groups argument takes a braced list such as {"g1"}, but an empty one must be written
    // json::array(): empty braces would make a JSON null.
    json user(const std::string& name, json groups)
    {
        return {{"Id", uid(name)}, {"DisplayName", name}, {"Email", name + "@example.com"}, {"Groups", groups}};
    }

    // Chats list their members as objects with a visibility flag, while groups list bare ids; the
    // two kinds of list cannot be exchanged.
    json member(const std::string& name, bool visible = true) { return {{"idUser", uid(name)}, {"visible", visible}}; }

    // Ana administers g1 (Bea, Carla, Eve and Dan, who has joined the group but not yet its chat)
    // before its draw, and g3, where she is alone. Zoe is in no group.
    json group(json members, json changes = json::object())
    {
        // The draw has not happened in this record: State is 0, RealDrawDate is empty and there
        // are no Pairings. Rows that need another situation pass it in changes.
        json g = {{"IdGroup", "g1"},          {"GroupName", "Navidad"},   {"Members", members},
                  {"Chats", {"c1", "c2"}},    {"AdminUser", uid("ana")},  {"State", 0},
                  {"DrawDate", "24/12/2026"}, {"GiftDate", "25/12/2026"}, {"RealDrawDate", ""},
                  {"Presupuesto", "20"}};
        // Replaces whole top-level fields and adds those that are not there, so {{"State", 2}}
        // alters one field and leaves the rest equal to what is stored. That keeps a row about one
        // change from being refused for another.
        g.update(changes);
        return g;
    }

    // The empty default for the link is itself a valid value: a wish without a link is accepted
    // when its owner writes it.
    static json wish(const std::string& text, const std::string& link = "")
    {
        return {{"Text", text}, {"Link", link}, {"Price", "20 €"}, {"Order", 0}};
    }

    // The order carries meaning. Someone who joins is added at the end, and when ana leaves, the
    // administrator's role may go only to the first who remains, bea.
    json groupMembers() { return {uid("ana"), uid("bea"), uid("carla"), uid("eve"), uid("dan")}; }

    // Builds the full record of c1. A PUT replaces the node, so rows that change only members must
    // still pass the stored messages m1 and m2, or they would be dropping them as well.
    json groupChat(json members, json messages)
    {
        return {{"IdChat", "c1"}, {"IdGroup", "g1"}, {"Type", "All"}, {"Members", members}, {"Messages", messages}};
    }

    // Dan is left out although he is in the group, which lets the tables tell group membership
    // from chat membership.
    json chatMembers() { return {member("ana"), member("bea"), member("carla"), member("eve")}; }

    // The sender is a uid, or the word SYSTEM for a notice, whose writer is then given in
    // senderDisplayName. Passing json() as readers makes that field null, which stands for a
    // message that everyone has read.
    json message(const std::string& id, const std::string& sender, const std::string& chat, json readers,
                 const std::string& senderDisplayName = "")
    {
        return {{"id", id},
                {"content", "cifrado"},
                {"senderid", sender},
                {"senderDisplayName", senderDisplayName},
                {"idChat", chat},
                {"type", "text"},
                {"dateTime", "01/12/2026 10:00:00"},
                {"audioPitch", 0},
                {"audioFilter", 0},
                {"remainingReaders", readers}};
    }

    // Keyed by uid with the same uid as value, so a reader is taken out by leaving out or deleting
    // a key, with no positions to shift as a list would have.
    json readers(std::initializer_list<const char*> names)
    {
        json entries = json::object();
        for (const char* name : names)
            entries[uid(name)] = uid(name);
        return entries;
    }

    // The state from which the tables start. Much of it exists for a single row, so removing an
    // entry that looks idle can turn an expected refusal into one for another reason, or the
    // reverse.
    json tree()
    {
        json users = json::object();
        for (const char* name : {"ana", "bea", "eve", "dan"})
            users[uid(name)] = user(name, {"g1"});
        users[uid("ana")]["Groups"] = {"g1", "g3"};
        users[uid("carla")] = user("carla", json::array()); // g1 not yet added, as right after its creation
        users[uid("zoe")] = user("zoe", json::array());
        // The one phone number in the tree, and the one the lookup by phone asks for.
        users[uid("zoe")]["PhoneNumber"] = "+34600000001";
        // Ana is the only member, which makes g3 the group that may be deleted; g1 still has
        // others in it.
        json g3 = group({uid("ana")}, {{"IdGroup", "g3"}, {"Chats", {"c3"}}});
        // g5: Ana's too, already drawn.
        json g5 = group({uid("ana"), uid("bea"), uid("carla")}, {{"IdGroup", "g5"}, {"Chats", {"c5"}}, {"State", 1}});
        // Some entries are there for what they lack. m4 and m5 belong to c1 but are not in its
        // Messages, so they can still be appended or, in m4's case, taken back by the writer. Zoe
        // has a wish list in g1 without being a member. c7 and c6 name g9, which does not exist
        // yet, and g0 appears in the codes but not among the groups.
        return {{"users", users},
                {"groups", {{"g1", group(groupMembers())}, {"g3", g3}, {"g5", g5}}},
                {"chats",
                 {{"c1", groupChat(chatMembers(), {"m1", "m2"})},
                  {"c2",
                   {{"IdChat", "c2"},
                    {"IdGroup", "g1"},
                    {"Type", "Personal"},
                    {"Members", {member("bea", false), member("carla")}}}},
                  {"c3", {{"IdChat", "c3"}, {"IdGroup", "g3"}, {"Type", "All"}, {"Members", {member("ana")}}}},
                  {"c5", {{"IdChat", "c5"}, {"IdGroup", "g5"}, {"Type", "All"}, {"Members", {member("ana")}}}},
                  // Made before their groups: g9's chat, and for g1 and g9 a second chat of type
                  // "All" that their creator could have made too.
                  {"c7", {{"IdChat", "c7"}, {"IdGroup", "g9"}, {"Type", "All"}, {"Members", {member("ana")}}}},
                  {"c6", {{"IdChat", "c6"}, {"IdGroup", "g9"}, {"Type", "All"}, {"Members", {member("ana")}}}},
                  {"c0", {{"IdChat", "c0"}, {"IdGroup", "g1"}, {"Type", "All"}, {"Members", chatMembers()}}}}},
                {"exclusions",
                 {{"g1", {{"x1", {{"Giver", uid("bea")}, {"Receiver", uid("carla")}}}}},
                  {"g5", {{"x5", {{"Giver", uid("bea")}, {"Receiver", uid("carla")}}}}}}},
                {"history", {{"g3", {{"Previous", "g0"}}}}},
                // g1 has its short code; g3 a code not yet recorded as its own; g0 is gone.
                {"codes", {{"K7QM3XPA", "g1"}, {"HJKM2345", "g3"}, {"XGNE2345", "g0"}}},
                {"groupCodes", {{"g1", "K7QM3XPA"}, {"g0", "XGNE2345"}}},
                {"wishlists",
                 {{"g1", {{uid("eve"), {{"w1", wish("Un libro")}}}, {uid("zoe"), {{"w1", wish("Lo de antes")}}}}}}},
                {"messages",
                 {{"m1", message("m1", uid("bea"), "c1", readers({"ana", "carla", "eve"}))},
                  {"m2", message("m2", uid("bea"), "c1", json())},
                  {"m4", message("m4", uid("eve"), "c1", readers({"ana"}))},
                  {"m5", message("m5", uid("bea"), "c1", readers({"ana"}))}}}};
    }

    // A null body, the default, is sent as no body at all, which suits GET and DELETE; a JSON null
    // therefore cannot be sent through this helper. An empty token leaves out the Authorization
    // header, making the caller anonymous. The query follows the ".json" suffix, so it has to be
    // passed separately and not as part of the path.
    client::RestResponse request(const std::string& token, const std::string& method, const std::string& path,
                                 const json& body = nullptr, const std::string& query = "")
    {
        std::vector<std::string> headers;
        if (!token.empty())
            headers.push_back("Authorization: Bearer " + token);
        return client::send(
            {method, server.url() + path + ".json" + query, body.is_null() ? "" : body.dump(), headers});
    }

    // Writing the root replaces the whole tree, so nodes made by an earlier row, such as g9 or m9,
    // disappear along with its changes. It takes the operator's token, since the rules let no user
    // write there. Accounts are unaffected and the tokens from SetUp go on working.
    void restore()
    {
        const auto put = request(server.operatorToken(), "PUT", "/", baseline);
        ASSERT_EQ(put.status, 200) << put.body;
    }

    // Turns the names used in the tables into tokens. Two of them are special: "nobody" gives an
    // empty token, which request() sends as no token, and "una" the unverified one. Other names
    // must be in people, or at() throws.
    std::string tokenOf(const std::string& who)
    {
        if (who == "nobody")
            return "";
        if (who == "una")
            return unverifiedToken;
        return people.at(who).idToken;
    }

    // The path is a std::string because many contain a uid known only at run time. A body given as
    // plain text or number is a JSON value of its own: "Anita" is sent with quotes. GET rows fit
    // in as well, with a null body.
    struct Write {
        const char* name;
        const char* who;
        const char* method;
        std::string path;
        json body;
        long expected;
    };

    // Restoring before each row makes rows independent: they can be added, removed or reordered
    // without changing what the others meet. A row can therefore not build on the one before; what
    // it needs must be in the tree.
    void expectEach(const std::vector<Write>& writes)
    {
        for (const Write& w : writes) {
            restore();
            const auto answer = request(tokenOf(w.who), w.method, w.path, w.body);
            // Not fatal, so one wrong rule shows up in all the rows it affects; the server's
            // answer is added to help tell a refusal from a malformed request.
            EXPECT_EQ(answer.status, w.expected)
                << w.name << " (" << w.who << " " << w.method << " " << w.path << "): " << answer.body;
        }
    }

    TestServer server;
    std::map<std::string, TestAccount> people;
    std::string unverifiedToken;
    json baseline;
};

TEST_F(ShippedRulesTest, ReadsNeedAVerifiedAccountAndTheRightRelation)
{
    // Once is enough, because nothing below writes.
    restore();
    struct Read {
        const char* name;
        const char* who;
        std::string path, query;
        long expected;
    };
    // Decoded, this is orderBy="PhoneNumber" and equalTo="+34600000001". The quotes make the
    // values JSON strings, and the plus sign has to be sent as %2B because a bare + in a query can
    // be read as a space.
    const std::string byPhone = "?orderBy=%22PhoneNumber%22&equalTo=%22%2B34600000001%22";
    // The pairs mark where a grant ends. A user is found by the exact phone number, but a range,
    // which would list many, is refused, and so is a search by e-mail. Being in the group opens a
    // personal chat's record to eve, yet dan, in the group but not in c1, cannot read its
    // messages. A message that does not exist answers 200 to an outsider.
    for (const Read& r : std::vector<Read>{
             {"a user record by its id", "zoe", "/users/" + uid("ana"), "", kOk},
             {"nobody signed in", "nobody", "/users/" + uid("ana"), "", kRefused},
             {"an unverified account", "una", "/users/" + uid("ana"), "", kRefused},
             {"an unverified account, a group", "una", "/groups/g1", "", kRefused},
             {"the whole list of users", "eve", "/users", "", kRefused},
             {"users by phone number", "eve", "/users", byPhone, kOk},
             {"users by a range of phone numbers", "eve", "/users", "?orderBy=%22PhoneNumber%22&startAt=%22%2B%22",
              kRefused},
             {"users by e-mail", "eve", "/users", "?orderBy=%22Email%22&equalTo=%22ana%40example.com%22", kRefused},
             {"the root", "eve", "/", "", kRefused},
             {"the list of groups", "eve", "/groups", "", kRefused},
             {"a group by its code", "zoe", "/groups/g1", "", kOk},
             {"the group chat by its id, to join", "zoe", "/chats/c1", "", kOk},
             {"a personal chat, by a member of its group", "eve", "/chats/c2", "", kOk},
             {"a personal chat, by an outsider", "zoe", "/chats/c2", "", kRefused},
             {"a message, by a member of its chat", "eve", "/messages/m1", "", kOk},
             {"a message, by a member of the group not in its chat", "dan", "/messages/m1", "", kRefused},
             {"a message, by an outsider", "zoe", "/messages/m1", "", kRefused},
             {"a message that is not there", "zoe", "/messages/nada", "", kOk},
         }) {
        const auto answer = request(tokenOf(r.who), "GET", r.path, nullptr, r.query);
        EXPECT_EQ(answer.status, r.expected) << r.name << ": " << answer.body;
    }
}

TEST_F(ShippedRulesTest, UserRecords)
{
    // Keeps the groups that the tree gives ana, so the display name is the only difference. The
    // same record is accepted from her and refused from eve, which leaves the writer as the
    // reason.
    json renamed = user("ana", {"g1", "g3"});
    renamed["DisplayName"] = "Anita";
    // Carla is stored with no groups although g1 lists her, so this is the step that completes her
    // joining. Ana may write it because she administers g1; eve, a mere member, may not.
    json carlaAdded = user("carla", {"g1"});
    // Contains the permitted change plus a new name, to check that the right to add a group does
    // not open the rest of someone else's record.
    json carlaAddedRenamed = carlaAdded;
    carlaAddedRenamed["DisplayName"] = "Carlota";
    json beaRemoved = user("bea", json::array());
    // Rows on a whole record and on one field stand side by side because the rules must hold for
    // both: a limit checked only on the full record could be passed by writing the field's own
    // path. The Id row has the owner herself refused, as the Id must stay equal to the key. The
    // last three try the root, the list of users and an unknown top-level node.
    expectEach({
        {"the owner writes the record", "ana", "PUT", "/users/" + uid("ana"), renamed, kOk},
        {"the owner writes one field", "ana", "PUT", "/users/" + uid("ana") + "/DisplayName", "Anita", kOk},
        {"the owner adds a field of her own", "ana", "PUT", "/users/" + uid("ana") + "/Basura", "x", kRefused},
        {"another member writes it", "eve", "PUT", "/users/" + uid("ana"), renamed, kRefused},
        {"another member writes one field", "eve", "PUT", "/users/" + uid("ana") + "/DisplayName", "Anita", kRefused},
        {"the administrator adds her group", "ana", "PUT", "/users/" + uid("carla"), carlaAdded, kOk},
        {"a member adds a group she does not administer", "eve", "PUT", "/users/" + uid("carla"), carlaAdded, kRefused},
        {"the administrator adds it and renames", "ana", "PUT", "/users/" + uid("carla"), carlaAddedRenamed, kRefused},
        {"the administrator takes her group off", "ana", "PUT", "/users/" + uid("bea"), beaRemoved, kOk},
        {"a member empties another's groups", "eve", "DELETE", "/users/" + uid("bea") + "/Groups", nullptr, kRefused},
        {"a member takes a group off another", "eve", "PUT", "/users/" + uid("bea"), beaRemoved, kRefused},
        {"an id that is not the key", "ana", "PUT", "/users/" + uid("ana") + "/Id", uid("bea"), kRefused},
        {"an unverified account, its own record", "una", "PUT", "/users/una", json{{"Id", "una"}}, kRefused},
        {"the owner deletes her record", "ana", "DELETE", "/users/" + uid("ana"), nullptr, kOk},
        {"another member deletes it", "eve", "DELETE", "/users/" + uid("ana"), nullptr, kRefused},
        {"the root removed", "eve", "DELETE", "/", nullptr, kRefused},
        {"a top-level node written", "eve", "PUT", "/users", json::object(), kRefused},
        {"a new top-level node", "eve", "PUT", "/basura", 1, kRefused},
    });
}

TEST_F(ShippedRulesTest, GroupRecords)
{
    // Zoe is added at the end and the rest stays as stored, the only shape in which an outsider
    // may change the list.
    json withZoe = groupMembers();
    withZoe.push_back(uid("zoe"));
    // "bob" is no account, just one entry too many: a joiner may add herself and nobody else.
    json withZoeAndBob = withZoe;
    withZoeAndBob.push_back("bob");
    json withoutEve = {uid("ana"), uid("bea"), uid("carla"), uid("dan")};
    json withoutBea = {uid("ana"), uid("carla"), uid("eve"), uid("dan")};
    // With ana gone bea comes first, so naming bea administrator is accepted and naming carla is
    // refused, though both are members.
    json withoutAna = {uid("bea"), uid("carla"), uid("eve"), uid("dan")};
    // What the administrator writes after the draw. The braces around Pairings make a list holding
    // one object, which is why the variant below reaches into element 0.
    const json drawn = {{"State", 1},
                        {"Pairings", {{{"Visible", uid("bea")}, {"Secret", uid("ana")}}}},
                        {"RealDrawDate", "01/12/2026 10:00:00"}};
    // g9 is absent from the tree, while its chat c7 is present and already names it: the chat is
    // made first, then the group that lists it. AdminUser is ana, as group() sets it.
    json created = group({uid("ana"), uid("bea")}, {{"IdGroup", "g9"}, {"Chats", {"c7"}}});
    json joinCarryingAField = group(withZoe, {{"Basura", std::string(1000, 'x')}});
    // Puts the unknown field inside a pair and not at the top of the record, so the check has to
    // reach nested objects.
    json pairCarryingAField = drawn;
    pairCarryingAField["Pairings"][0]["Basura"] = "x";
    // The same record, still naming ana as administrator. What makes it wrong is that eve sends
    // it.
    json eveCreatesForAna = created;
    // Several rows turn on the chat list. g1 holds c1 and c2 at positions 0 and 1, so Chats/2 is
    // the next free place. c0 names g1 too but would be its second chat of type "All"; c3 belongs
    // to g3; c4 does not exist. Deleting depends on who is left: the same administrator is refused
    // for g1 with five members and accepted for g3, where she is alone.
    expectEach({
        {"an outsider joins, last", "zoe", "PUT", "/groups/g1", group(withZoe), kOk},
        {"a joiner adds someone else too", "zoe", "PUT", "/groups/g1", group(withZoeAndBob), kRefused},
        {"a joiner changes the state", "zoe", "PUT", "/groups/g1", group(withZoe, {{"State", 2}}), kRefused},
        {"a join carrying a field of its own", "zoe", "PUT", "/groups/g1", joinCarryingAField, kRefused},
        {"a pair carrying a field of its own", "ana", "PUT", "/groups/g1", group(groupMembers(), pairCarryingAField),
         kRefused},
        {"a member leaves", "eve", "PUT", "/groups/g1", group(withoutEve), kOk},
        {"a member removes another", "eve", "PUT", "/groups/g1", group(withoutBea), kRefused},
        {"the administrator removes a member", "ana", "PUT", "/groups/g1", group(withoutBea), kOk},
        {"the administrator leaves, handing over to the first", "ana", "PUT", "/groups/g1",
         group(withoutAna, {{"AdminUser", uid("bea")}}), kOk},
        {"the administrator leaves, handing over to another", "ana", "PUT", "/groups/g1",
         group(withoutAna, {{"AdminUser", uid("carla")}}), kRefused},
        {"a member makes herself administrator", "eve", "PUT", "/groups/g1/AdminUser", uid("eve"), kRefused},
        {"a member publishes", "eve", "PUT", "/groups/g1/State", 2, kRefused},
        {"the administrator publishes", "ana", "PUT", "/groups/g1/State", 2, kOk},
        {"the administrator stores the draw", "ana", "PUT", "/groups/g1", group(groupMembers(), drawn), kOk},
        {"a member rewrites the pairings", "eve", "PUT", "/groups/g1", group(groupMembers(), drawn), kRefused},
        {"a member renames", "eve", "PUT", "/groups/g1/GroupName", "Mío", kRefused},
        {"the administrator renames", "ana", "PUT", "/groups/g1/GroupName", "Reyes", kOk},
        {"a name past its size", "ana", "PUT", "/groups/g1/GroupName", std::string(401, 'x'), kRefused},
        {"a state that is a text", "ana", "PUT", "/groups/g1/State", "publicado", kRefused},
        {"a name that is a number", "ana", "PUT", "/groups/g1/GroupName", 7, kRefused},
        {"a member deletes the group", "eve", "DELETE", "/groups/g1", nullptr, kRefused},
        {"the administrator deletes a group with members", "ana", "DELETE", "/groups/g1", nullptr, kRefused},
        {"the last member removes it", "ana", "DELETE", "/groups/g3", nullptr, kOk},
        {"an outsider removes it", "zoe", "DELETE", "/groups/g3", nullptr, kRefused},
        {"a new group by its administrator", "ana", "PUT", "/groups/g9", created, kOk},
        {"a new group naming another administrator", "eve", "PUT", "/groups/g9", eveCreatesForAna, kRefused},
        {"a new group listing another group's chat", "ana", "PUT", "/groups/g9",
         group({uid("ana"), uid("bea")}, {{"IdGroup", "g9"}, {"Chats", {"c1"}}}), kRefused},
        {"a new group listing two group chats", "ana", "PUT", "/groups/g9",
         group({uid("ana"), uid("bea")}, {{"IdGroup", "g9"}, {"Chats", {"c7", "c6"}}}), kRefused},
        {"a new group listing a chat that is not there", "ana", "PUT", "/groups/g9",
         group({uid("ana"), uid("bea")}, {{"IdGroup", "g9"}, {"Chats", {"c4"}}}), kRefused},
        {"the administrator lists a second group chat", "ana", "PUT", "/groups/g1/Chats/2", "c0", kRefused},
        {"the administrator lists another group's chat", "ana", "PUT", "/groups/g1/Chats/2", "c3", kRefused},
        {"the administrator replaces the group chat", "ana", "PUT", "/groups/g1/Chats/0", "c0", kRefused},
        {"the administrator replaces the group chat in the whole record", "ana", "PUT", "/groups/g1",
         group(groupMembers(), {{"Chats", {"c0", "c2"}}}), kRefused},
    });
}

TEST_F(ShippedRulesTest, ChatRecords)
{
    // Dan is in g1 but not yet in its chat, so he may add himself; zoe, in the next list, is
    // refused because the group does not have her.
    json withDan = chatMembers();
    withDan.push_back(member("dan"));
    json withZoe = chatMembers();
    withZoe.push_back(member("zoe"));
    // The extra field sits in the entry that dan adds, the one part of the record he may write, so
    // it must be refused for its content and not for touching others.
    json withDanCarryingAField = withDan;
    withDanCarryingAField.back()["Basura"] = std::string(1000, 'x');
    json withoutBea = {member("ana"), member("carla"), member("eve")};
    json withoutEve = {member("ana"), member("bea"), member("carla")};
    // Has one hidden and one visible member, as the stored c2 does. Eve takes part in it and still
    // may not create it; only the administrator's write is accepted.
    const json personal = {
        {"IdChat", "c9"}, {"IdGroup", "g1"}, {"Type", "Personal"}, {"Members", {member("eve", false), member("bea")}}};
    // g8 does not exist, which is what allows an ordinary user to make this chat ahead of the
    // group.
    const json newGroupChat = {{"IdChat", "c8"}, {"IdGroup", "g8"}, {"Type", "All"}, {"Members", {member("eve")}}};
    json groupChatCarryingAField = newGroupChat;
    groupChatCarryingAField["Basura"] = "x";
    // Differs from the accepted chat only in naming g1, which is already there. Eve belongs to g1
    // and is refused all the same.
    json existingGroupsChat = newGroupChat;
    existingGroupsChat["IdGroup"] = "g1";
    // The message rows use m4 and m5, both stored for c1 and not listed. Eve wrote m4 and may
    // append it, while m5 is bea's. Appending means keeping m1 and m2 in place: leaving one out or
    // swapping them is refused. The outsider's row sends a real message to the next free position,
    // so only her not being a member can refuse it.
    expectEach({
        {"a group member joins the group chat", "dan", "PUT", "/chats/c1", groupChat(withDan, {"m1", "m2"}), kOk},
        {"a member joins it carrying a field of her own", "dan", "PUT", "/chats/c1",
         groupChat(withDanCarryingAField, {"m1", "m2"}), kRefused},
        {"a group chat carrying a field of its own", "eve", "PUT", "/chats/c8", groupChatCarryingAField, kRefused},
        {"someone not in the group joins it", "zoe", "PUT", "/chats/c1", groupChat(withZoe, {"m1", "m2"}), kRefused},
        {"a member leaves it", "eve", "PUT", "/chats/c1", groupChat(withoutEve, {"m1", "m2"}), kOk},
        {"a member removes another", "eve", "PUT", "/chats/c1", groupChat(withoutBea, {"m1", "m2"}), kRefused},
        {"the administrator removes a member", "ana", "PUT", "/chats/c1", groupChat(withoutBea, {"m1", "m2"}), kOk},
        {"a member appends her message", "eve", "PUT", "/chats/c1", groupChat(chatMembers(), {"m1", "m2", "m4"}), kOk},
        {"a member appends another's message", "eve", "PUT", "/chats/c1", groupChat(chatMembers(), {"m1", "m2", "m5"}),
         kRefused},
        {"a member drops listed messages", "eve", "PUT", "/chats/c1", groupChat(chatMembers(), {"m1"}), kRefused},
        {"a member reorders them", "eve", "PUT", "/chats/c1", groupChat(chatMembers(), {"m2", "m1"}), kRefused},
        {"an outsider appends", "zoe", "PUT", "/chats/c1/Messages/2", "m4", kRefused},
        {"the administrator makes a personal chat at the draw", "ana", "PUT", "/chats/c9", personal, kOk},
        {"a member makes a personal chat", "eve", "PUT", "/chats/c9", personal, kRefused},
        {"a member rewrites a personal chat", "eve", "PUT", "/chats/c2/Members/0/idUser", uid("eve"), kRefused},
        {"a group chat for a group still to be made", "eve", "PUT", "/chats/c8", newGroupChat, kOk},
        {"a group chat for an existing group", "eve", "PUT", "/chats/c8", existingGroupsChat, kRefused},
        {"a member deletes the group chat", "eve", "DELETE", "/chats/c1", nullptr, kRefused},
        {"the administrator deletes a listed personal chat", "ana", "DELETE", "/chats/c2", nullptr, kRefused},
    });
}

TEST_F(ShippedRulesTest, MessageRecords)
{
    // Makes a message under m9, an id the tree does not use, so the row is a creation. The readers
    // are the members of c1 other than eve, the usual sender.
    const auto fresh = [&](const std::string& sender, const std::string& displayName = "") {
        return message("m9", sender, "c1", readers({"ana", "bea", "carla"}), displayName);
    };
    // One byte more than 64 KiB (65536 + 1), in a message of type text.
    json longText = fresh(uid("eve"));
    longText["content"] = std::string(65537, 'x');
    // A 10 s recording of sound that hardly compresses, as the voice codec and the cipher write it.
    json longVoice = fresh(uid("eve"));
    // The limit depends on the type: these 5.5 million bytes are accepted as audio, while a text
    // of 65537 is refused. Leaving the type as text would make the row fail.
    longVoice["type"] = "audio";
    longVoice["content"] = std::string(5'500'000, 'x');
    // One byte more than 8 MiB, otherwise identical to the accepted recording.
    json voicePastItsSize = longVoice;
    voicePastItsSize["content"] = std::string(8 * 1024 * 1024 + 1, 'x');
    json withAFieldOfItsOwn = fresh(uid("eve"));
    withAFieldOfItsOwn["Basura"] = std::string(1000, 'x');
    // Mixes a valid reader, ana, with zoe, who is not in c1, so that checking one entry of the set
    // is not enough.
    json readerOutsideTheChat = fresh(uid("eve"));
    readerOutsideTheChat["remainingReaders"] = readers({"ana", "zoe"});
    // m1 waits for ana, carla and eve. Writing ana and eve back is carla leaving, accepted from
    // her; the identical body from eve removes someone else. Deleting goes by two separate
    // grounds: m2 has no readers left, so a member may delete it, and m4 still has one but is in
    // no chat's list, so its writer may take it back. m1 meets neither, not even for bea, who
    // wrote it.
    expectEach({
        {"a member posts under her own id", "eve", "PUT", "/messages/m9", fresh(uid("eve")), kOk},
        {"a member posts under another's id", "eve", "PUT", "/messages/m9", fresh(uid("bea")), kRefused},
        {"someone outside the chat posts", "dan", "PUT", "/messages/m9", fresh(uid("dan")), kRefused},
        {"a notice naming its writer", "eve", "PUT", "/messages/m9", fresh("SYSTEM", uid("eve")), kOk},
        {"a notice naming someone else", "eve", "PUT", "/messages/m9", fresh("SYSTEM", uid("bea")), kRefused},
        {"a notice naming nobody", "eve", "PUT", "/messages/m9", fresh("SYSTEM"), kRefused},
        {"a text past its size", "eve", "PUT", "/messages/m9", longText, kRefused},
        {"a 10-second voice message", "eve", "PUT", "/messages/m9", longVoice, kOk},
        {"a voice message past its size", "eve", "PUT", "/messages/m9", voicePastItsSize, kRefused},
        {"a reader outside the chat", "eve", "PUT", "/messages/m9", readerOutsideTheChat, kRefused},
        {"a message with a field of its own", "eve", "PUT", "/messages/m9", withAFieldOfItsOwn, kRefused},
        {"a written message rewritten", "bea", "PUT", "/messages/m1/content", "otro", kRefused},
        {"a reader removes herself", "carla", "PUT", "/messages/m1/remainingReaders", readers({"ana", "eve"}), kOk},
        {"a reader removes another", "eve", "PUT", "/messages/m1/remainingReaders", readers({"ana", "eve"}), kRefused},
        {"a reader removes all", "eve", "DELETE", "/messages/m1/remainingReaders", nullptr, kRefused},
        {"the last reader removes herself", "ana", "DELETE", "/messages/m4/remainingReaders", nullptr, kOk},
        {"a message with readers left deleted", "eve", "DELETE", "/messages/m1", nullptr, kRefused},
        {"a member deletes a read message", "eve", "DELETE", "/messages/m2", nullptr, kOk},
        {"an outsider deletes a read message", "zoe", "DELETE", "/messages/m2", nullptr, kRefused},
        {"the writer takes back a message no chat lists", "eve", "DELETE", "/messages/m4", nullptr, kOk},
        {"the writer takes back a listed message", "bea", "DELETE", "/messages/m1", nullptr, kRefused},
    });
}

TEST_F(ShippedRulesTest, ExclusionsAndHistory)
{
    // Both are members of g1 and neither appears in the stored x1, so adding this pair cannot
    // clash with it.
    const json pair = {{"Giver", uid("eve")}, {"Receiver", uid("dan")}};
    // The same giver with a receiver from outside the group, so one valid name must not be enough.
    const json withOutsider = {{"Giver", uid("eve")}, {"Receiver", uid("zoe")}};
    // PATCH adds an entry and leaves x1 where it is. x1 names bea and carla, which is why bea may
    // remove it and eve may not. g5 repeats the add and the two removals with State 1: once drawn,
    // the administrator and the person named are both refused. For history, g3 already has a
    // Previous and may not change it, g1 has none and may get one, and g5 is closed by its draw.
    // The reminder rows are refused even to ana, so no user is meant to pass them.
    expectEach({
        {"a member reads the exclusions", "eve", "GET", "/exclusions/g1", nullptr, kOk},
        {"an outsider reads them", "zoe", "GET", "/exclusions/g1", nullptr, kRefused},
        {"the administrator adds one", "ana", "PATCH", "/exclusions/g1", json{{"x2", pair}}, kOk},
        {"a member adds one", "eve", "PATCH", "/exclusions/g1", json{{"x2", pair}}, kRefused},
        {"one naming someone outside the group", "ana", "PATCH", "/exclusions/g1", json{{"x2", withOutsider}},
         kRefused},
        {"the administrator removes one", "ana", "DELETE", "/exclusions/g1/x1", nullptr, kOk},
        {"a member leaving takes one naming her", "bea", "DELETE", "/exclusions/g1/x1", nullptr, kOk},
        {"a member takes one naming others", "eve", "DELETE", "/exclusions/g1/x1", nullptr, kRefused},
        {"the administrator adds a pair both ways", "ana", "PATCH", "/exclusions/g1",
         json{{"x2", pair}, {"x3", {{"Giver", uid("dan")}, {"Receiver", uid("eve")}}}}, kOk},
        {"a pair of one person", "ana", "PATCH", "/exclusions/g1",
         json{{"x2", {{"Giver", uid("eve")}, {"Receiver", uid("eve")}}}}, kRefused},
        {"after the draw, the administrator adds one", "ana", "PATCH", "/exclusions/g5",
         json{{"x6", {{"Giver", uid("carla")}, {"Receiver", uid("bea")}}}}, kRefused},
        {"after the draw, the administrator removes one", "ana", "DELETE", "/exclusions/g5/x5", nullptr, kRefused},
        {"after the draw, a member leaving takes one naming her", "bea", "DELETE", "/exclusions/g5/x5", nullptr,
         kRefused},
        {"a member reads the previous edition", "ana", "GET", "/history/g3", nullptr, kOk},
        {"an outsider reads it", "zoe", "GET", "/history/g3", nullptr, kRefused},
        {"the administrator names it", "ana", "PUT", "/history/g1", json{{"Previous", "g3"}}, kOk},
        {"a member names it", "eve", "PUT", "/history/g1", json{{"Previous", "g3"}}, kRefused},
        {"the administrator changes it afterwards", "ana", "PUT", "/history/g3", json{{"Previous", "g1"}}, kRefused},
        {"after the draw, the administrator names it", "ana", "PUT", "/history/g5", json{{"Previous", "g3"}}, kRefused},
        {"a member reads the reminders sent", "ana", "GET", "/reminders/g1", nullptr, kRefused},
        {"a member records a reminder as sent", "ana", "PUT", "/reminders/g1/drawDay",
         json{{"date", "24/12/2026"}, {"sentTo", {{uid("ana"), true}}}}, kRefused},
        {"a user reads who asked for no reminders", "ana", "GET", "/reminderOptOut", nullptr, kRefused},
        {"a user writes another's opt-out", "ana", "PUT", "/reminderOptOut/" + uid("bea"), true, kRefused},
    });
}

TEST_F(ShippedRulesTest, WishLists)
{
    const std::string eves = "/wishlists/g1/" + uid("eve");
    // Bea has no list in the tree, so her row also covers a member writing the first wish of a new
    // list.
    const std::string beas = "/wishlists/g1/" + uid("bea");
    // Wishes w0 to w50, 51 in all. They are sent in one PUT, so the count has to be checked on the
    // list as a whole and not as wishes are added singly.
    json full = json::object();
    for (int i = 0; i < 51; ++i)
        full["w" + std::to_string(i)] = wish("Deseo");
    // A wish that would be valid but for one field the rules do not know.
    json withExtra = wish("Un libro");
    withExtra["Secret"] = "x";
    // Removing a list and writing in it are separate rights. Zoe cannot add to her own leftover
    // list because she is not in g1, yet bea, who is, may delete it; bea may not delete eve's,
    // since eve is still a member, but the administrator may. The key w1/Order in the PATCH is a
    // path, so one field changes and the rest of the wish stays. The long text is of one-byte
    // letters, so 801 characters are 801 bytes.
    expectEach({
        {"a member reads another member's list", "bea", "GET", eves, nullptr, kOk},
        {"the owner reads her own", "eve", "GET", eves, nullptr, kOk},
        {"an outsider reads it", "zoe", "GET", eves, nullptr, kRefused},
        {"an unverified account reads it", "una", "GET", eves, nullptr, kRefused},
        {"the owner adds a wish", "eve", "PUT", eves + "/w2", wish("Guantes", "https://tienda.example/g"), kOk},
        {"the owner moves one", "eve", "PATCH", eves, json{{"w1/Order", 3}}, kOk},
        {"the owner removes one", "eve", "DELETE", eves + "/w1", nullptr, kOk},
        {"another member adds to her list", "bea", "PUT", eves + "/w2", wish("Carbón"), kRefused},
        {"another member edits one", "bea", "PUT", eves + "/w1", wish("Carbón"), kRefused},
        {"another member removes one", "bea", "DELETE", eves + "/w1", nullptr, kRefused},
        {"another member removes the list", "bea", "DELETE", eves, nullptr, kRefused},
        {"another member writes it under her own name", "bea", "PUT", beas + "/w1", wish("Un disco"), kOk},
        {"an outsider writes a list in the group", "zoe", "PUT", "/wishlists/g1/" + uid("zoe") + "/w2", wish("Algo"),
         kRefused},
        {"the administrator removes a member's list", "ana", "DELETE", eves, nullptr, kOk},
        {"a member tidies away an outsider's list", "bea", "DELETE", "/wishlists/g1/" + uid("zoe"), nullptr, kOk},
        {"a link that is not a web address", "eve", "PUT", eves + "/w2", wish("Algo", "javascript:alert(1)"), kRefused},
        {"an empty text", "eve", "PUT", eves + "/w2", wish(""), kRefused},
        {"a text of more than 800 bytes", "eve", "PUT", eves + "/w2", wish(std::string(801, 'a')), kRefused},
        {"a field of its own", "eve", "PUT", eves + "/w2", withExtra, kRefused},
        {"a 51st wish", "eve", "PUT", eves, full, kRefused},
    });
}

TEST_F(ShippedRulesTest, ShortCodes)
{
    restore();
    // Anyone verified may look up a code she knows, but not list them. The reverse way, from group
    // to code, is for members, except where the group no longer exists: g0 has none left, and zoe
    // needs its code in order to free it.
    for (const auto& [what, who, path, expected] : std::vector<std::tuple<const char*, const char*, std::string, long>>{
             {"a short code, by anyone signed in", "zoe", "/codes/K7QM3XPA", kOk},
             {"a short code, unverified", "una", "/codes/K7QM3XPA", kRefused},
             {"the list of codes", "eve", "/codes", kRefused},
             {"a group's code, by a member", "eve", "/groupCodes/g1", kOk},
             {"a group's code, by an outsider", "zoe", "/groupCodes/g1", kRefused},
             {"a gone group's code, to free it", "zoe", "/groupCodes/g0", kOk},
         }) {
        const auto answer = request(tokenOf(who), "GET", path);
        EXPECT_EQ(answer.status, expected) << what << ": " << answer.body;
    }
    // A code and a group's record of it are two nodes that must agree. HJKM2345 already points to
    // g3, so ana may record it there, while K7QM3XPA points to g1 and is refused for g3. While a
    // group exists its code can be neither taken over, freed nor replaced, even by its
    // administrator; once it is gone, as g0 is, zoe may remove both nodes. The rows on form change
    // one thing each from the accepted ABCDEFGH: seven letters, lower case, or a number as value.
    expectEach({
        {"the administrator makes a code", "ana", "PUT", "/codes/ABCDEFGH", "g1", kOk},
        {"a member makes one", "eve", "PUT", "/codes/ABCDEFGH", "g1", kRefused},
        {"the administrator takes a code over", "ana", "PUT", "/codes/K7QM3XPA", "g3", kRefused},
        {"a code of another length", "ana", "PUT", "/codes/ABCDEFG", "g1", kRefused},
        {"a code in lower case", "ana", "PUT", "/codes/abcdefgh", "g1", kRefused},
        {"a code that is not text", "ana", "PUT", "/codes/ABCDEFGH", 1, kRefused},
        {"a living group's code freed", "ana", "DELETE", "/codes/K7QM3XPA", nullptr, kRefused},
        {"a gone group's code freed", "zoe", "DELETE", "/codes/XGNE2345", nullptr, kOk},
        {"the administrator records her group's code", "ana", "PUT", "/groupCodes/g3", "HJKM2345", kOk},
        {"a member records it", "eve", "PUT", "/groupCodes/g3", "HJKM2345", kRefused},
        {"a code of another group recorded", "ana", "PUT", "/groupCodes/g3", "K7QM3XPA", kRefused},
        {"a group's code replaced", "ana", "PUT", "/groupCodes/g1", "HJKM2345", kRefused},
        {"a living group's record removed", "ana", "DELETE", "/groupCodes/g1", nullptr, kRefused},
        {"a gone group's record removed", "zoe", "DELETE", "/groupCodes/g0", nullptr, kOk},
    });
}

} // namespace
} // namespace quorrel::test
