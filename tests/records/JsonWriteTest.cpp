// The stored JSON form, compared as exact bytes.
#include "records/JsonForm.h"

#include <gtest/gtest.h>

#include <functional>

using quorrel::records::ToJson;

namespace {

// Builds records, writes them with ToJson and compares the text with literals, so key order,
// spacing, number format and escaping all count. Each table row holds a lambda that builds its
// record when its test runs, and several rows start from the message built here and change a few
// fields. Two further tests send written text back through the readers and expect the original
// pitch or record.
Message textMessage()
{
    Message message;
    message.id = "m1";
    message.content = "QUJD";
    message.senderid = "u1";
    message.senderDisplayName = "Ana";
    message.dateTime = "24/12/2026 20:15:00";
    message.idChat = "c1";
    message.type = "text";
    return message;
}

// One row of the table. Holding the writing step as a std::function lets rows for users, groups,
// chats and messages share one type, since each lambda returns only the text.
struct WriteCase {
    const char* name;
    std::function<std::string()> write;
    const char* expected;
    friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

// Long expected texts are split into adjacent raw literals, which the compiler joins with nothing
// in between, so the comma before a split belongs to the JSON. An empty list is still written as
// [], while a user without a phone number has no PhoneNumber key at all.
const WriteCase writeCases[] = {
    {"EmptyUser", [] { return ToJson(User()); }, R"({"Id":"","DisplayName":"","Email":"","Groups":[]})"},
    {"UserWithGroups",
     [] {
         User user("u1", "Ana", "ana@example.org");
         user.AddGroup("g1");
         user.AddGroup("g2");
         return ToJson(user);
     },
     R"({"Id":"u1","DisplayName":"Ana","Email":"ana@example.org","Groups":["g1","g2"]})"},
    {"UserWithPhoneNumber",
     [] {
         User user("u1", "Ana", "ana@example.org");
         // Setting the optional number makes its key appear, after Groups and last in the object.
         user.PhoneNumber = "+34612345678";
         return ToJson(user);
     },
     R"({"Id":"u1","DisplayName":"Ana","Email":"ana@example.org","Groups":[],"PhoneNumber":"+34612345678"})"},
    {"NewGroup",
     [] {
         // The constructor takes name, members, draw date, gift date, budget and administrator,
         // but the text follows the writer's own key order, with Presupuesto last. The id and the
         // real draw date stay empty until set, and the euro sign is written as it is and not as
         // an escape.
         return ToJson(Group("Navidad", {"a", "b"}, "01/12/2026", "24/12/2026", "20 €", "a"));
     },
     R"({"IdGroup":"","GroupName":"Navidad","Members":["a","b"],"Chats":[],"AdminUser":"a","State":0,)"
     R"("DrawDate":"01/12/2026","GiftDate":"24/12/2026","Pairings":[],"RealDrawDate":"","Presupuesto":"20 €"})"},
    {"DrawnGroup",
     [] {
         Group group("N", {"a", "b"}, "", "", "", "a");
         group.IdGroup = "g1";
         group.Chats = {"c0", "c1"};
         // The state is stored as its number, here 1, so renumbering the enum would change what
         // stored groups mean.
         group.State = Group::GroupType::cerrado;
         // Each pair is given as Visible, then Secret, and is written in that order.
         group.Pairings = {{"a", "b"}, {"b", "a"}};
         group.RealDrawDate = "24/12/2026 20:15:00";
         return ToJson(group);
     },
     R"({"IdGroup":"g1","GroupName":"N","Members":["a","b"],"Chats":["c0","c1"],"AdminUser":"a","State":1,)"
     R"("DrawDate":"","GiftDate":"","Pairings":[{"Visible":"a","Secret":"b"},{"Visible":"b","Secret":"a"}],)"
     R"("RealDrawDate":"24/12/2026 20:15:00","Presupuesto":""})"},
    {"GroupChat",
     [] {
         // Without a fourth argument the chat's type is All. Members are written with idUser
         // before visible, in the order given.
         return ToJson(Chat("c0", "g1", {{"a", true}, {"b", true}}));
     },
     R"({"IdChat":"c0","IdGroup":"g1","Type":"All","Members":[{"idUser":"a","visible":true},{"idUser":"b","visible":true}],"Messages":[]})"},
    {"PersonalChat",
     [] {
         Chat chat("c1", "g1", {{"b", false}, {"a", true}}, "Personal");
         chat.Messages = {"m1"};
         return ToJson(chat);
     },
     R"({"IdChat":"c1","IdGroup":"g1","Type":"Personal","Members":[{"idUser":"b","visible":false},{"idUser":"a","visible":true}],"Messages":["m1"]})"},
    {"TextMessage", [] { return ToJson(textMessage()); },
     R"({"id":"m1","content":"QUJD","senderid":"u1","senderDisplayName":"Ana","dateTime":"24/12/2026 20:15:00",)"
     R"("idChat":"c1","type":"text","remainingReaders":[],"audioPitch":0.0,"audioFilter":0})"},
    {"AudioMessage",
     [] {
         Message message = textMessage();
         message.type = "audio";
         // Widened to double, 0.8f is about 0.800000011920929. The expected text is 0.8, so the
         // writer has to use the shortest form that fits a float.
         message.audioPitch = 0.8f;
         message.audioFilter = 1010;
         message.remainingReaders = {"u1", "u2"};
         return ToJson(message);
     },
     R"({"id":"m1","content":"QUJD","senderid":"u1","senderDisplayName":"Ana","dateTime":"24/12/2026 20:15:00",)"
     R"("idChat":"c1","type":"audio","remainingReaders":["u1","u2"],"audioPitch":0.8,"audioFilter":1010})"},
    {"WholePitch",
     [] {
         Message message;
         // A whole pitch keeps its decimal part, 2.0 and not 2, and a negative filter is written
         // unchanged.
         message.audioPitch = 2.0f;
         message.audioFilter = -3;
         return ToJson(message);
     },
     R"({"id":"","content":"","senderid":"","senderDisplayName":"","dateTime":"","idChat":"","type":"","remainingReaders":[],"audioPitch":2.0,"audioFilter":-3})"},
    {"TwoMessageList",
     [] {
         MessagesList list;
         list.messagesList = {textMessage(), textMessage()};
         // Each call gives a separate message, so changing this id leaves the first entry at m1.
         list.messagesList[1].id = "m2";
         return ToJson(list);
     },
     R"({"messagesList":[{"id":"m1","content":"QUJD","senderid":"u1","senderDisplayName":"Ana","dateTime":"24/12/2026 20:15:00","idChat":"c1","type":"text","remainingReaders":[],"audioPitch":0.0,"audioFilter":0},)"
     R"({"id":"m2","content":"QUJD","senderid":"u1","senderDisplayName":"Ana","dateTime":"24/12/2026 20:15:00","idChat":"c1","type":"text","remainingReaders":[],"audioPitch":0.0,"audioFilter":0}]})"},
    {"EmptyList", [] { return ToJson(MessagesList()); }, R"({"messagesList":[]})"},
    {"Exclusion",
     [] {
         return ToJson(Exclusion{"u1", "u2"});
     },
     R"({"Giver":"u1","Receiver":"u2"})"},
    {"GroupHistory", [] { return ToJson(GroupHistory{"g0"}); }, R"({"Previous":"g0"})"},
    {"EscapedText", [] { return ToJson(User("u\"1", "línea\nnueva\\", "")); },
     R"({"Id":"u\"1","DisplayName":"línea\nnueva\\","Email":"","Groups":[]})"},
};

class JsonWriteTest : public testing::TestWithParam<WriteCase> {};

} // namespace

TEST_P(JsonWriteTest, WritesExactBytes) { EXPECT_EQ(GetParam().write(), GetParam().expected); }

// Each row becomes a test named after it, so a new row needs no further registration, only a
// unique name.
INSTANTIATE_TEST_SUITE_P(Records, JsonWriteTest, testing::ValuesIn(writeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonWriteTest, PitchReadsBackToTheSameFloat)
{
    // The values include ones with no exact binary or short decimal form, the smallest normal
    // float, the largest finite float and a negative. The comparison is exact, with no tolerance,
    // because the written digits must lead back to the same float.
    for (float pitch : {0.1f, 0.3f, 0.8f, 1.0f / 3.0f, 1.17549435e-38f, 3.4028235e38f, -0.75f, 1e-7f}) {
        Message message;
        message.audioPitch = pitch;
        Message back = quorrel::records::MessageFromJson(ToJson(message));
        EXPECT_EQ(back.audioPitch, pitch) << ToJson(message);
    }
}

TEST(JsonWriteTest, WrittenRecordsReadBackEqual)
{
    Group group("N", {"a", "b", "c"}, "01/12/2026", "24/12/2026", "10", "a");
    group.Pairings = {{"a", "c"}};
    // This rests on the record's own operator==, so a field added later is covered here only if
    // that operator compares it.
    EXPECT_EQ(quorrel::records::GroupFromJson(ToJson(group)), group);
    Chat chat("c1", "g1", {{"b", false}, {"a", true}}, "Personal");
    EXPECT_EQ(quorrel::records::ChatFromJson(ToJson(chat)), chat);
}
