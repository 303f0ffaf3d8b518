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

    // A refusal proves nothing while the user's own record still lists the group (an ID token
    // that expired is refused the same way): the lookup failed.
    MakeUnreadable(group.IdGroup);
    const auto refusedListed = lookUp(group.IdGroup);
    EXPECT_TRUE(refusedListed.failed);
    EXPECT_FALSE(refusedListed.group.has_value());
    // Nor when the user's record is refused too.
    MakeUnreadable(ana.id());
    EXPECT_TRUE(lookUp(group.IdGroup).failed);
    MakeReadable(ana.id());
    // Once the record no longer lists it, the refused group is gone for this user.
    Write("users/" + ana.id() + "/Groups", nlohmann::json::array({"otro"}));
    const auto refusedGone = lookUp(group.IdGroup);
    EXPECT_FALSE(refusedGone.failed);
    EXPECT_FALSE(refusedGone.group.has_value());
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
