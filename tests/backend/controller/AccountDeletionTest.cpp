// Deleting an account through a real server with the shipped rules: the person leaves each group
// as a member leaves, their record and account go, and nothing of anyone else.

#include "BackendFixture.h"

#include "platform/auth/AuthClient.h"
#include "platform/credentials/CredentialStore.h"
#include "records/TreePaths.h"

namespace quorrel::test {
namespace {

namespace paths = records::paths;
namespace credentials = platform::credentials;

// The cases act through people's own backend objects and then read the records back with the
// operator's rights, so the checks see what the server holds and not what a client has cached.
class AccountDeletionTest : public BackendTest {
protected:
    // What the app keeps after a sign-in: the fresh sign-in the deletion needs comes from it.
    static void SaveCredentials(const Person& person)
    {
        // The service name is the one this person's backend was configured with, so the entries
        // land where that backend looks. A failed ASSERT below leaves this helper, not the calling
        // case, which goes on to the deletion.
        credentials::CredentialStore store(person.credentialService);
        ASSERT_EQ(Await(store.write(credentials::kUserKey, QString::fromStdString(person.email))).index(), 0U);
        ASSERT_EQ(Await(store.write(credentials::kPasswordKey, QString::fromStdString(person.password))).index(), 0U);
    }

    // "OK", or "KO:" and the text.
    std::string Delete(Person& person)
    {
        // Both callbacks share ownership of the slot, so an answer that arrives after the wait has
        // timed out still writes to live memory.
        auto outcome = std::make_shared<std::optional<std::string>>();
        person.backend->DeleteAccount([outcome] { *outcome = "OK"; },
                                      [outcome](const std::string& text) { *outcome = "KO:" + text; });
        EXPECT_TRUE(WaitFor([&] { return outcome->has_value(); })) << "the deletion never ended";
        return outcome->value_or("none");
    }

    bool CanSignIn(const Person& person)
    {
        // A new client that shares no session with the person's backend: the answer depends on the
        // account the server holds.
        platform::auth::AuthClient client(QUrl(QString::fromStdString(_server->url())), QStringLiteral("k"));
        return Await(client.signInWithPassword(QString::fromStdString(person.email),
                                               QString::fromStdString(person.password)))
            .ok();
    }

    // The JSON text of each pairing, in order, so that a change in any field it carries, or in the
    // sequence, makes the comparison fail.
    static std::vector<std::string> PairingForms(const std::vector<Pairing>& pairings)
    {
        std::vector<std::string> forms;
        for (const Pairing& pairing : pairings)
            forms.push_back(records::ToJson(pairing));
        return forms;
    }

    // Keeps the order of the arguments, which matters because the result is compared with Members
    // as a vector.
    static std::vector<std::string> Ids(std::initializer_list<const Person*> people)
    {
        std::vector<std::string> ids;
        for (const Person* person : people)
            ids.push_back(person->id());
        return ids;
    }
};

// Ana is in three kinds of group at once: an open one she administers, a drawn one Bea
// administers, and one where she is alone. Each has its own expected ending.
TEST_F(AccountDeletionTest, ThePersonLeavesEveryGroupAndOnlyTheirOwnDataGoes)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& carla = SignedIn("Carla");
    const Group open = CreateGroup({&ana, &bea, &carla}, "Abierto");
    const Group drawn = CreateGroup({&bea, &ana, &carla}, "Sorteado");
    ASSERT_EQ(RunRaffle(bea, drawn.IdGroup), "OK");
    // Taken after the draw and before the deletion, as the reference for the pairings and personal
    // chats.
    const Group drawnBefore = *StoredGroup(drawn.IdGroup);
    const Group alone = CreateGroup({&ana}, "Sola");
    // Read while the group still exists, since the lookup goes through its id. A missing code
    // becomes an empty string and stops the case at the next line.
    const std::string aloneCode = Stored(paths::groupCodePath(alone.IdGroup)).value_or("").get<std::string>();
    ASSERT_FALSE(aloneCode.empty());
    const std::string message = Send(bea, open.Chats.front(), "hola");
    std::vector<Chat> personalChats;
    for (const std::string& chatId : drawnBefore.Chats)
        if (chatId != drawnBefore.Chats.front())
            personalChats.push_back(*StoredChat(chatId));
    // The first chat is the group's own and is left out, as its members change. The others come
    // one per pairing: three members, three chats.
    ASSERT_EQ(personalChats.size(), 3U);
    SaveCredentials(ana);

    EXPECT_EQ(Delete(ana), "OK");

    // The administrator handed the open group over; the drawn group keeps its pairs and chats.
    const auto openNow = StoredGroup(open.IdGroup);
    ASSERT_TRUE(openNow);
    EXPECT_EQ(openNow->Members, Ids({&bea, &carla}));
    // Ana was listed first and so was the administrator; the role is expected to pass to Bea, the
    // first of those who stay.
    EXPECT_EQ(openNow->AdminUser, bea.id());
    const auto openChat = StoredChat(open.Chats.front());
    EXPECT_FALSE(openChat->ContainsUser(ana.id()));
    EXPECT_NE(std::find(openChat->Messages.begin(), openChat->Messages.end(), message), openChat->Messages.end());
    const auto drawnNow = StoredGroup(drawn.IdGroup);
    ASSERT_TRUE(drawnNow);
    EXPECT_EQ(drawnNow->Members, Ids({&bea, &carla}));
    EXPECT_EQ(drawnNow->State, Group::GroupType::cerrado);
    // The three pairings stay as drawn, including those that name Ana, although Members is down to
    // two.
    EXPECT_EQ(PairingForms(drawnNow->Pairings), PairingForms(drawnBefore.Pairings));
    for (const Chat& chat : personalChats)
        EXPECT_EQ(records::ToJson(*StoredChat(chat.IdChat)), records::ToJson(chat));
    // Her own group goes with its chat and its short code.
    EXPECT_FALSE(StoredGroup(alone.IdGroup));
    EXPECT_FALSE(StoredChat(alone.Chats.front()));
    EXPECT_FALSE(Stored(paths::codePath(aloneCode)));

    EXPECT_FALSE(Stored(paths::userPath(ana.id())));
    EXPECT_FALSE(CanSignIn(ana));
    EXPECT_EQ(StoredUser(bea.id())->Groups, (std::vector<std::string>{open.IdGroup, drawn.IdGroup}));
    EXPECT_TRUE(CanSignIn(bea));
}

// SaveCredentials is deliberately absent here, so the deletion has no fresh sign-in to rely on and
// must be refused before it touches a group.
TEST_F(AccountDeletionTest, WithoutAFreshSignInNothingChanges)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const Group group = CreateGroup({&ana, &bea});

    EXPECT_EQ(Delete(ana), "KO:Para eliminar tu cuenta, cierra sesión, vuelve a entrar e inténtalo de nuevo");
    EXPECT_EQ(StoredGroup(group.IdGroup)->Members, Ids({&ana, &bea}));
    EXPECT_TRUE(StoredUser(ana.id()));
    EXPECT_TRUE(CanSignIn(ana));
}

TEST_F(AccountDeletionTest, AFailureHalfwaySaysSoAndTheNextTryFinishes)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    const Group first = CreateGroup({&ana, &bea}, "Primero");
    const Group second = CreateGroup({&bea, &ana}, "Segundo");
    // The second group's chat cannot be read: its leave stops there.
    const auto chat = Stored(paths::chatPath(second.Chats.front()));
    // Removing the record makes the chat missing for the leave; the copy read above is what puts
    // it back later.
    Write(paths::chatPath(second.Chats.front()), nullptr);
    SaveCredentials(ana);

    EXPECT_EQ(Delete(ana),
              "KO:No se ha podido terminar de eliminar tu cuenta: ya has salido de algunos grupos. "
              "Vuelve a intentarlo");
    EXPECT_EQ(StoredGroup(first.IdGroup)->Members, Ids({&bea}));
    EXPECT_EQ(StoredGroup(second.IdGroup)->Members, Ids({&bea, &ana}));
    ASSERT_TRUE(StoredUser(ana.id()));
    // The record lists just the group still to be left, so the next try has one leave to do and
    // does not repeat the first.
    EXPECT_EQ(StoredUser(ana.id())->Groups, std::vector<std::string>{second.IdGroup});
    EXPECT_TRUE(CanSignIn(ana));

    Write(paths::chatPath(second.Chats.front()), *chat);
    // The credentials are not saved again: the entries written before the first try serve this one
    // too.
    EXPECT_EQ(Delete(ana), "OK");
    EXPECT_EQ(StoredGroup(second.IdGroup)->Members, Ids({&bea}));
    EXPECT_FALSE(Stored(paths::userPath(ana.id())));
    EXPECT_FALSE(CanSignIn(ana));
}

} // namespace
} // namespace quorrel::test
