// The account on a shared device: signing out and another person signing in.
#include "GroupsFixture.h"

#include <QCoroFuture>
#include <qcoro/qcorotask.h>

namespace quorrel::test {
namespace {

using platform::credentials::kPasswordKey;
using platform::credentials::kUserKey;

// Gives each person their own screen, backend and credential store, then checks what is left on a
// device after signing out or deleting the account. What must change with the tap itself is
// checked at once; what depends on the server or the credential store is waited for. Credentials
// are read straight from the store, because the widgets cannot show whether they were forgotten.
class AccountTest : public GroupsFixture {
protected:
    std::optional<QString> StoredCredential(Person& person, const QString& key)
    {
        // Runs the event loop until the read is done. The result holds either an error or an
        // optional value; an error is reported as a test failure, so the nullopt returned for it
        // cannot pass quietly as a forgotten credential.
        const auto result = QCoro::waitFor(person.credentials->read(key));
        if (const auto* error = std::get_if<platform::credentials::CredentialError>(&result)) {
            ADD_FAILURE() << "credential store: " << error->message.toStdString();
            return std::nullopt;
        }
        return std::get<std::optional<QString>>(result);
    }
};

TEST_F(AccountTest, SigningOutLeavesNothingOfThePersonForTheNextOne)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    MakeGroup(ana, "Navidad");
    MakeGroup(bea, "Trabajo");
    waitFor([&] { return ana.screen.groupList->GridGroups->count() == 1; }, "Ana's group");
    // Without this wait, the later check that the credentials are gone could pass simply because
    // they had not been stored yet.
    waitFor([&] { return StoredCredential(ana, kPasswordKey).has_value(); }, "Ana's stored credentials");
    // Opening a group and going back gives the manager something to forget, which the check on the
    // current group needs.
    OpenGroup(ana, "Navidad");
    ana.screen.groupScreen->BtBackGroup->click();

    ana.screen.home->BtMenu->click();
    EXPECT_EQ(ana.screen.home->BtSignOut->label()->text(), QString("Cerrar sesión"));
    ana.screen.home->BtSignOut->click();
    // These checks follow the tap with no wait, so the views, the group list, the fields and the
    // user held in memory must all be cleared by the sign-out itself.
    EXPECT_TRUE(ana.screen.login->PanelLogin->visible());
    EXPECT_FALSE(ana.screen.home->PanelGroups->visible());
    EXPECT_FALSE(ana.screen.groupScreen->PanelChats->visible());
    EXPECT_EQ(ana.screen.groupList->GridGroups->count(), 0);
    EXPECT_TRUE(ana.screen.login->EmailText->text().isEmpty());
    EXPECT_TRUE(ana.screen.login->PasswordText->text().isEmpty());
    EXPECT_FALSE(ana.backend->user.has_value());
    EXPECT_TRUE(ana.backend->userApp.Id.empty());
    EXPECT_FALSE(ana.manager->GetCurrentGroup().has_value());
    // Removing the credentials takes longer than the tap, so both keys are polled until neither is
    // found.
    waitFor([&] { return !StoredCredential(ana, kUserKey) && !StoredCredential(ana, kPasswordKey); },
            "the credentials forgotten");

    // Bea signs in on Ana's device: her groups only (none of Ana's), and the next start signs her in.
    MakeGroup(bea, "Amigos", {&ana});
    ana.screen.login->EmailText->setText(bea.email);
    ana.screen.login->PasswordText->setText(bea.password);
    ana.screen.login->BtLogin->click();
    driveUntil([&] { return ana.screen.home->PanelGroups->visible(); }, "Bea's home view");
    waitFor([&] { return ana.screen.groupList->GridGroups->count() == 2; }, "Bea's groups");
    // Amigos has Ana as a member too, while Navidad is hers alone. Seeing exactly Amigos and
    // Trabajo shows that the list was filled for Bea and kept nothing of Ana's.
    EXPECT_EQ(Person::names(*ana.screen.groupList->GridGroups), (std::vector<std::string>{"Amigos", "Trabajo"}));
    EXPECT_EQ(ana.backend->userApp.Id, bea.id);
    // An empty optional does not equal the address, so the wait lasts until Bea's own is stored.
    waitFor([&] { return StoredCredential(ana, kUserKey) == bea.email; }, "Bea's stored credentials");
}

TEST_F(AccountTest, TheProfileSignsOutToo)
{
    Person& ana = SignedIn("Ana");
    ana.screen.home->BtMenu->click();
    ana.screen.home->BtProfile->click();
    ASSERT_TRUE(ana.screen.profile->BtProfileSignOut->visible());
    ana.screen.profile->BtProfileSignOut->click();
    EXPECT_TRUE(ana.screen.login->PanelLogin->visible());
    EXPECT_FALSE(ana.screen.profile->PanelDisplayName->visible());
    // The profile's fields are reused by the next person, so the phone number must not stay in
    // them.
    EXPECT_TRUE(ana.screen.profile->InputFieldPhoneNumber->text().isEmpty());

    // And back in: the same person, with her own home view.
    ana.screen.login->EmailText->setText(ana.email);
    ana.screen.login->PasswordText->setText(ana.password);
    ana.screen.login->BtLogin->click();
    driveUntil([&] { return ana.screen.home->PanelGroups->visible(); }, "the home view again");
    EXPECT_EQ(ana.backend->userApp.Id, ana.id);
}

TEST_F(AccountTest, DeletingTheAccountAsksFirstThenLeavesNothingOfThePerson)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    // Ana makes the group and so administers it, with Bea as its other member; the end of the test
    // depends on both.
    const Group group = MakeGroup(ana, "Navidad", {&bea});
    waitFor([&] { return StoredCredential(ana, kPasswordKey).has_value(); }, "Ana's stored credentials");
    ana.screen.home->BtMenu->click();
    ana.screen.home->BtProfile->click();
    const auto& profile = *ana.screen.profile;
    const auto& question = *ana.screen.confirmation;
    EXPECT_EQ(profile.BtDeleteAccount->label()->text(), QString("Eliminar mi cuenta"));

    // Asked first, as what cannot be undone; "no" changes nothing.
    profile.BtDeleteAccount->click();
    ASSERT_TRUE(question.PanelConfirmation->visible());
    EXPECT_TRUE(question.TextAction->text().contains("No se puede deshacer"));
    EXPECT_TRUE(question.destructive());
    question.BtCancel->click();
    EXPECT_TRUE(profile.PanelDisplayName->visible());
    // Read through Bea's backend, so it shows what the server holds and not what Ana's screen
    // remembers.
    EXPECT_EQ(StoredGroup(bea, group.IdGroup)->Members, (std::vector<std::string>{ana.id, bea.id}));

    profile.BtDeleteAccount->click();
    question.BtConfirm->click();
    // Deleting needs the server's answer, so the sign-in panel is waited for here, unlike after a
    // plain sign-out.
    driveUntil([&] { return ana.screen.login->PanelLogin->visible(); }, "the sign-in panel");
    EXPECT_TRUE(ana.noticeShown("Tu cuenta se ha eliminado"));
    EXPECT_FALSE(profile.PanelDisplayName->visible());
    EXPECT_EQ(ana.screen.groupList->GridGroups->count(), 0);
    waitFor([&] { return !StoredCredential(ana, kUserKey) && !StoredCredential(ana, kPasswordKey); },
            "the credentials forgotten");
    const auto left = StoredGroup(bea, group.IdGroup);
    // Stops the test if the group went away with its maker, since the lines below dereference it.
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Members, std::vector<std::string>{bea.id});
    // The administrator's role has to pass to the remaining member, or the group would name
    // someone who no longer exists.
    EXPECT_EQ(left->AdminUser, bea.id);

    // Her address and password open nothing any more.
    ana.screen.login->EmailText->setText(ana.email);
    ana.screen.login->PasswordText->setText(ana.password);
    ana.screen.login->BtLogin->click();
    // A deleted account gets the same text as a wrong password.
    driveUntil([&] { return ana.noticeShown("El correo electrónico o la contraseña no son correctos."); },
               "the refusal");
    EXPECT_FALSE(ana.screen.home->PanelGroups->visible());
}

} // namespace
} // namespace quorrel::test
