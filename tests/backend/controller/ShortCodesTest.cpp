// Short codes through a real server with the shipped rules: made with the group, unique, joined
// with in any case and spacing, made later by the administrator of an older group.

#include "BackendFixture.h"

#include "records/ShortCode.h"
#include "records/TreePaths.h"

#include <deque>

namespace quorrel::test {
namespace {

namespace paths = records::paths;

const std::string kNoSuchGroup = "KO:No existe ningún grupo con ese código";

class ShortCodesTest : public BackendTest {
protected:
    std::string StoredCodeOf(const Group& group)
    {
        const auto code = Stored(paths::groupCodePath(group.IdGroup));
        return code && code->is_string() ? code->get<std::string>() : "";
    }
};

TEST_F(ShortCodesTest, AGroupComesWithAShortCodeThatJoinsWhateverItsCaseBlanksAndDashes)
{
    Person& ana = SignedIn("Ana");
    const Group group = CreateGroup({&ana}, "Navidad");
    const std::string code = StoredCodeOf(group);
    ASSERT_TRUE(records::IsShortCode(code)) << code;
    EXPECT_EQ(Stored(paths::codePath(code)), nlohmann::json(group.IdGroup));

    std::string lower = code;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::vector<std::pair<std::string, std::string>> typed = {
        {"Bea", code},
        {"Carla", records::ShownShortCode(code)},
        {"Dan", lower},
        {"Eve", " " + lower.substr(0, 4) + " - " + lower.substr(4) + "\t"},
    };
    for (const auto& [name, text] : typed)
        EXPECT_EQ(Join(SignedIn(name), text), "OK:Bienvenido al grupo 'Navidad'") << text;
    EXPECT_EQ(StoredGroup(group.IdGroup)->Members.size(), 5U);
    // Each join's notice is posted after its JoinOK.
    ASSERT_TRUE(WaitFor([&] { return StoredChat(group.Chats.front())->Messages.size() == typed.size(); }));
    EXPECT_EQ(Join(*_people[1], code), "KO:No añadido. Usuario ya estaba en el grupo");

    // A code of the right form that names no group, and one with a letter the codes never use.
    const auto before = Stored("");
    const std::string unknown = code == "ZZZZZZZZ" ? "YYYYYYYY" : "ZZZZZZZZ";
    for (const std::string& other : {unknown, code.substr(0, 7) + "O"})
        EXPECT_EQ(Join(ana, other), kNoSuchGroup) << other;
    EXPECT_EQ(Stored(""), before);
}

TEST_F(ShortCodesTest, ACodeAlreadyTakenIsPassedOverForAnother)
{
    auto codes = std::make_shared<std::deque<std::string>>(std::deque<std::string>{"AAAAAAAA", "AAAAAAAA", "BBBBBBBB"});
    _adjustSettings = [codes](backend::BackendSettings& settings) {
        settings.shortCodeSource = [codes] {
            std::string next = codes->front();
            codes->pop_front();
            return next;
        };
    };
    Person& ana = SignedIn("Ana");
    const Group first = CreateGroup({&ana}, "Uno");
    const Group second = CreateGroup({&ana}, "Dos");
    EXPECT_EQ(StoredCodeOf(first), "AAAAAAAA");
    EXPECT_EQ(StoredCodeOf(second), "BBBBBBBB");
    EXPECT_EQ(Stored(paths::codePath("AAAAAAAA")), nlohmann::json(first.IdGroup));
    EXPECT_EQ(Stored(paths::codePath("BBBBBBBB")), nlohmann::json(second.IdGroup));
}

TEST_F(ShortCodesTest, AnOlderGroupGetsItsCodeFromItsAdministrator)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const Group group = CreateGroup({&ana, &bea});
    // As a group made before short codes existed.
    Write(paths::codePath(StoredCodeOf(group)), nullptr);
    Write(paths::groupCodePath(group.IdGroup), nullptr);

    const auto none = Await(bea.backend->ShortCodeOf(group.IdGroup, false));
    EXPECT_FALSE(none.failed);
    EXPECT_TRUE(none.code.empty());
    // Only the administrator may make one.
    EXPECT_TRUE(Await(bea.backend->ShortCodeOf(group.IdGroup, true)).failed);
    EXPECT_TRUE(StoredCodeOf(group).empty());

    const auto made = Await(ana.backend->ShortCodeOf(group.IdGroup, true));
    ASSERT_FALSE(made.failed);
    EXPECT_EQ(made.code, StoredCodeOf(group));
    EXPECT_EQ(Await(ana.backend->ShortCodeOf(group.IdGroup, true)).code, made.code);
    EXPECT_EQ(Await(bea.backend->ShortCodeOf(group.IdGroup, false)).code, made.code);
}

} // namespace
} // namespace quorrel::test
