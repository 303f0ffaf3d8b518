// Reading a group again: a definite answer (the group, or no group for this user) told apart from
// a read that failed, so a screen never takes a fault for a group that is gone.
#include "BackendFixture.h"

namespace quorrel::test {
namespace {

class GroupLookupTest : public FaultyServerTest {};

TEST_F(GroupLookupTest, TellsAGroupThatIsGoneOrRefusedFromAReadThatFailed)
{
    Person& ana = SignedIn("Ana");
    const Group group = CreateGroup({&ana}, "Navidad");
    const auto lookUp = [&](const std::string& id) { return Await(ana.backend->LookUpGroup(id)); };

    const auto found = lookUp(group.IdGroup);
    EXPECT_FALSE(found.failed);
    ASSERT_TRUE(found.group.has_value());
    EXPECT_EQ(found.group->GroupName, "Navidad");

    for (const std::string& none : {std::string("no-existe"), std::string("../users")}) {
        const auto answer = lookUp(none);
        EXPECT_FALSE(answer.failed) << none;
        EXPECT_FALSE(answer.group.has_value()) << none;
    }

    // The server refuses the record to this user: as good as gone for them.
    MakeUnreadable(group.IdGroup);
    const auto refused = lookUp(group.IdGroup);
    EXPECT_FALSE(refused.failed);
    EXPECT_FALSE(refused.group.has_value());
    MakeReadable(group.IdGroup);

    // A record this app cannot read is there all the same.
    log::Capture logs;
    Write("groups/" + group.IdGroup + "/State", 9);
    const auto corrupt = lookUp(group.IdGroup);
    EXPECT_TRUE(corrupt.failed);
    EXPECT_FALSE(corrupt.group.has_value());
    EXPECT_TRUE(logs.contains("Error al obtener el grupo " + group.IdGroup));
    EXPECT_FALSE(Await(ana.backend->GetGroup(group.IdGroup)).has_value()) << "GetGroup yields none as before";
}

} // namespace
} // namespace quorrel::test
