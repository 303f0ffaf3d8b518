// The readers' tolerance of what the database hands back, and their errors.
#include "records/JsonForm.h"

#include <gtest/gtest.h>

#include <utility>

using namespace quorrel::records;

// Feeds literal JSON to the readers and compares the resulting records with expected values.
// Accepted inputs differ from written records in key order, absent keys, nulls, or lists stored as
// objects keyed by position. Refused inputs come either from a table of bad texts, each run as its
// own test, or from direct throw checks, and JsonFormError is the error expected in both. One test
// reads the same messages list from a const value and from an rvalue and requires equal results.
TEST(JsonReadTest, KeysInAnyOrderAndUnknownKeysIgnored)
{
    User user =
        UserFromJson(R"({"Groups":["g1"],"Extra":1,"PhoneNumber":"+34600","Email":"e","Id":"u1","DisplayName":"Ana"})");
    User expected("u1", "Ana", "e");
    expected.Groups = {"g1"};
    expected.PhoneNumber = "+34600";
    EXPECT_EQ(user, expected);
    // An older record without the number reads as before and writes back without it.
    const User older = UserFromJson(R"({"Id":"u1","DisplayName":"Ana","Email":"e","Groups":["g1"]})");
    // The optional tells an absent number from an empty one, so the writer can leave the key out
    // and the four old keys come back byte for byte.
    EXPECT_FALSE(older.PhoneNumber.has_value());
    EXPECT_EQ(ToJson(older), R"({"Id":"u1","DisplayName":"Ana","Email":"e","Groups":["g1"]})");
}

TEST(JsonReadTest, MissingKeysGiveDefaults)
{
    User user = UserFromJson(R"({"Id":"u1"})");
    EXPECT_TRUE(user.Groups.empty());
    // The defaulted list is usable at once: adding to it must succeed on a user whose text had no
    // Groups.
    EXPECT_TRUE(user.AddGroup("g1"));
    Group group = GroupFromJson("{}");
    EXPECT_EQ(group.State, Group::GroupType::abierto);
    EXPECT_TRUE(group.Pairings.empty());
    Beans::MemberChat member = MemberChatFromJsonValue(nlohmann::json::object());
    EXPECT_FALSE(member.visible);
    // A null counts as an absent key here and gives the default, while a value of the wrong type,
    // such as the text "0.5", is an error.
    EXPECT_EQ(MessageFromJson(R"({"id":"m","audioPitch":null})").audioPitch, 0.0f);
}

TEST(JsonReadTest, ListsAsPositionObjectsInNumericOrderWithGaps)
{
    // Position keys sort as numbers. Sorted as text they would run 0, 1, 10, 2 and give a, b, k,
    // c; as numbers they run 0, 1, 2, 10 and give a, b, c, k. The gap from 3 to 9 closes up, so
    // the list has four entries and not eleven.
    Group group = GroupFromJson(
        R"({"Members":{"10":"k","2":"c","0":"a","1":"b"},"Pairings":{"1":{"Visible":"b","Secret":"a"},"0":{"Visible":"a","Secret":"b"}}})");
    EXPECT_EQ(group.Members, (std::vector<std::string>{"a", "b", "c", "k"}));
    // Stops the test here if the size is wrong, because the next line indexes the list.
    ASSERT_EQ(group.Pairings.size(), 2u);
    EXPECT_EQ(group.Pairings[0].Visible, "a");
    // The two list forms may be mixed within one record, and a null entry is dropped: m1, null, m2
    // reads as two messages.
    Chat chat = ChatFromJson(R"({"Members":{"0":{"visible":true,"idUser":"a"}},"Messages":["m1",null,"m2"]})");
    EXPECT_EQ(chat.Members[0], Beans::MemberChat("a", true));
    EXPECT_EQ(chat.Messages, (std::vector<std::string>{"m1", "m2"}));
    // A member's entry under a key that is no position hides nothing else of the chat's messages;
    // in the members it still marks a record of another form.
    chat = ChatFromJson(R"({"Members":[{"visible":true,"idUser":"a"}],"Messages":{"0":"m1","x":"forged","1":"m2"}})");
    EXPECT_EQ(chat.Messages, (std::vector<std::string>{"m1", "m2"}));
    EXPECT_THROW((void)ChatFromJson(R"({"Members":{"0":{"visible":true,"idUser":"a"},"x":{}}})"), JsonFormError);
}

TEST(JsonReadTest, StoredReadersKeyedByUserAreIgnored)
{
    // Keys that are user ids and not positions give an empty list without an error, whereas the
    // same kind of key in a group's Chats is refused. The filter 2.0 has no fraction, so it reads
    // as the integer 2.
    Message message = MessageFromJson(R"({"id":"m1","remainingReaders":{"u1":"u1","u2":"u2"},"audioFilter":2.0})");
    EXPECT_TRUE(message.remainingReaders.empty());
    EXPECT_EQ(message.audioFilter, 2);
    EXPECT_EQ(MessageFromJson(R"({"remainingReaders":{"0":"u1"}})").remainingReaders, std::vector<std::string>{"u1"});
}

// One row of the error table. The name becomes part of the test's name, so it must be unique among
// the rows and hold only characters GoogleTest accepts there.
struct BadInput {
    const char* name;
    const char* text;
    const char* fragment; // part of the error text
    // GoogleTest finds this by argument-dependent lookup and prints the row's name with it instead
    // of the struct's raw bytes.
    friend void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }
};

class JsonReadErrorTest : public testing::TestWithParam<BadInput> {};

TEST_P(JsonReadErrorTest, GivesClearError)
{
    // A plain throw check would not see the message, so the error is caught and its text searched.
    // An exception of another type is not caught here and fails the test.
    try {
        (void)GroupFromJson(GetParam().text);
        FAIL() << "no error for " << GetParam().text;
    } catch (const JsonFormError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().fragment), std::string::npos) << error.what();
    }
}

// Every row goes through GroupFromJson. The two State rows with numbers differ: 1.5 is no integer
// at all, while 7 is a valid integer that names no state, so each has its own message.
INSTANTIATE_TEST_SUITE_P(
    Records, JsonReadErrorTest,
    testing::Values(BadInput{"NotJson", "{\"IdGroup\":", "not valid JSON"}, BadInput{"Empty", "", "not valid JSON"},
                    BadInput{"NotAnObject", "[1,2]", "expected an object"},
                    BadInput{"TextAsNumber", R"({"GroupName":5})", "\"GroupName\" must be text"},
                    BadInput{"ListAsText", R"({"Members":"a"})", "\"Members\" must be a list"},
                    BadInput{"ListEntryNotText", R"({"Members":["a",3]})", "list entry must be text"},
                    BadInput{"ListObjectWithNames", R"({"Chats":{"0":"a","x":"b"}})", "not list positions"},
                    BadInput{"StateAsText", R"({"State":"1"})", "\"State\" must be a 32-bit integer"},
                    BadInput{"StateUnknown", R"({"State":7})", "is not a group state"},
                    BadInput{"StateFraction", R"({"State":1.5})", "32-bit integer"},
                    BadInput{"PairingNotObject", R"({"Pairings":["a"]})", "Pairing: expected an object"},
                    BadInput{"PairingField", R"({"Pairings":[{"Visible":true}]})", "\"Visible\" must be text"}),
    [](const auto& info) { return std::string(info.param.name); });

// The consuming reader frees entries as it goes; what it reads, and what it refuses, are the same.
TEST(JsonReadTest, AConsumedMessagesListReadsAsTheKeptOne)
{
    for (const char* text :
         {R"({"messagesList":[{"id":"m1","content":"QUJD"},null,{"id":"m2"}]})",
          R"({"messagesList":{"1":{"id":"m2"},"0":{"id":"m1"}}})", R"({"messagesList":null})", R"({"other":1})"}) {
        nlohmann::json value = nlohmann::json::parse(text);
        // The const overload must read first, because it leaves the value whole; the rvalue read
        // after it may take the value apart.
        const MessagesList kept = MessagesListFromJsonValue(std::as_const(value));
        const MessagesList consumed = MessagesListFromJsonValue(std::move(value));
        // Equal sizes are required before the loop, which indexes both lists by the same position.
        ASSERT_EQ(consumed.messagesList.size(), kept.messagesList.size()) << text;
        for (std::size_t i = 0; i < kept.messagesList.size(); ++i)
            EXPECT_EQ(consumed.messagesList[i], kept.messagesList[i]) << text;
    }
    // Each parsed value is a temporary, so these refusals come from the consuming overload.
    for (const char* text : {R"({"messagesList":[{"id":1}]})", R"({"messagesList":"x"})", "[]"})
        EXPECT_THROW((void)MessagesListFromJsonValue(nlohmann::json::parse(text)), JsonFormError) << text;
}

TEST(JsonReadTest, OtherRecordsReportTheirTypeErrors)
{
    EXPECT_THROW((void)ChatFromJson(R"({"Members":[{"visible":"yes"}]})"), JsonFormError);
    EXPECT_THROW((void)MessageFromJson(R"({"audioPitch":"0.5"})"), JsonFormError);
    // 4294967296 is 2 to the 32nd. Cut down to 32 bits it would become 0 and look like the default
    // filter, so it has to be refused and not narrowed.
    EXPECT_THROW((void)MessageFromJson(R"({"audioFilter":4294967296})"), JsonFormError);
    EXPECT_THROW((void)MessagesListFromJson(R"({"messagesList":[{"id":1}]})"), JsonFormError);
    // A null in place of the whole record is an error, unlike a null under one of its keys.
    EXPECT_THROW((void)UserFromJson("null"), JsonFormError);
}
