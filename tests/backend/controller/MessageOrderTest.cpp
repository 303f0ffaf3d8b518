// The order of a chat's messages: each sender's messages keep the order in which they were sent,
// also when sent while the server is down, and every device gets them in the chat's order.
#include "BackendFixture.h"

#include <QCoreApplication>

#include <algorithm>
#include <future>
#include <map>
#include <stdexcept>

namespace quorrel::test {
namespace {

class MessageOrderTest : public BackendTest {
protected:
    // A graceful stop waits for the clients to close their sockets: the loop runs meanwhile.
    void StopServer()
    {
        std::future<void> done = std::async(std::launch::async, [this] { _server->stop(); });
        ASSERT_TRUE(WaitFor([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        done.get();
        QCoreApplication::processEvents();
    }

    // The texts of the delivered messages, in delivery order.
    static std::vector<std::string> Texts(const Received& received)
    {
        std::vector<std::string> texts;
        for (const auto& message : received.messages)
            texts.push_back(message->GetContent());
        return texts;
    }

    // `texts` without the entries that do not start with `prefix`.
    static std::vector<std::string> Only(const std::vector<std::string>& texts, const std::string& prefix)
    {
        std::vector<std::string> kept;
        std::copy_if(texts.begin(), texts.end(), std::back_inserter(kept),
                     [&](const std::string& text) { return text.rfind(prefix, 0) == 0; });
        return kept;
    }
};

TEST_F(MessageOrderTest, MessagesSentWhileTheServerIsDownKeepEachSendersOrder)
{
    Person& ana = SignedIn("Ana");
    Person& luis = SignedIn("Luis");
    const Chat chat = *StoredChat(CreateGroup({&ana, &luis}).Chats.front());
    const auto onAna = Listen(*ana.backend, chat);
    const auto onLuis = Listen(*luis.backend, chat);
    Send(ana, chat.IdChat, "before");
    ASSERT_TRUE(WaitFor([&] { return onAna->messages.size() == 1 && onLuis->messages.size() == 1; }));

    StopServer();
    // All in the same second, as a quick typist's would be: only their order tells them apart.
    std::vector<std::string> sent;
    int failures = 0;
    for (int i = 1; i <= 12; ++i) {
        for (Person* sender : {&ana, &ana, &luis}) {
            const std::string text = sender->name + " " + std::to_string(i) + (sender == &ana ? "a" : "");
            const std::string unique = text + "#" + std::to_string(sent.size());
            sender->backend->SendMessage(
                Message(unique, sender->id(), "", "24/12/2026 10:00:00", chat.IdChat, "text"), [] {},
                [&failures](const FirebaseController::BackendError&) { ++failures; });
            sent.push_back(unique);
        }
    }
    _server->restart();

    const std::size_t all = sent.size() + 1;
    ASSERT_TRUE(WaitFor([&] { return onAna->messages.size() == all && onLuis->messages.size() == all; },
                        std::chrono::seconds(60)))
        << onAna->messages.size() << " and " << onLuis->messages.size() << " of " << all;
    EXPECT_EQ(failures, 0);

    const Chat stored = StoredChat(chat.IdChat).value_or(Chat());
    std::vector<std::string> listed;
    for (const std::string& id : stored.Messages) {
        const Message* message = onAna->find(id);
        ASSERT_NE(message, nullptr) << id;
        listed.push_back(message->GetContent());
    }
    for (const std::string& sender : {std::string("Ana "), std::string("Luis ")}) {
        EXPECT_EQ(Only(listed, sender), Only(sent, sender)) << sender << "in the chat's listing";
        EXPECT_EQ(Only(Texts(*onAna), sender), Only(sent, sender)) << sender << "as delivered to Ana";
        EXPECT_EQ(Only(Texts(*onLuis), sender), Only(sent, sender)) << sender << "as delivered to Luis";
    }
    EXPECT_EQ(Texts(*onAna), Texts(*onLuis));
}

// A message whose sender takes long to name (here: no stored name, looked up 20 times) is still
// delivered before the ones listed after it, so the chat reads the same on every device.
TEST_F(MessageOrderTest, MessagesAreDeliveredInTheChatsOrderWhateverTheirReadsTake)
{
    Person& ana = SignedIn("Ana");
    Person& bea = SignedIn("Bea");
    Person& luis = SignedIn("Luis");
    const Chat chat = *StoredChat(CreateGroup({&ana, &bea, &luis}).Chats.front());
    Write("users/" + ana.id() + "/DisplayName", nullptr);
    Send(ana, chat.IdChat, "primero");
    Send(bea, chat.IdChat, "segundo");
    Send(bea, chat.IdChat, "tercero");
    const std::vector<std::string> listed{"primero", "segundo", "tercero"};

    const auto opened = Listen(*luis.backend, chat);
    ASSERT_TRUE(WaitFor([&] { return opened->messages.size() == 3; }));
    EXPECT_EQ(Texts(*opened), listed);
    // Opened again: Bea's come from the cache at once, Ana's is read and named again.
    ASSERT_TRUE(WaitFor([&] { return luis.backend->Cache().HasMessage(opened->messages.back()->id); }));
    const auto again = Listen(*luis.backend, chat);
    ASSERT_TRUE(WaitFor([&] { return again->messages.size() == 3; }));
    EXPECT_EQ(Texts(*again), listed);
}

// A chat screen whose callback throws for one message loses that message only: the ones listed
// after it, and those sent later, still arrive, and the failure names the message it was about.
TEST_F(MessageOrderTest, ACallbackThatThrowsLosesOnlyItsOwnMessage)
{
    Person& ana = SignedIn("Ana");
    Person& luis = SignedIn("Luis");
    const Chat chat = *StoredChat(CreateGroup({&ana, &luis}).Chats.front());
    const std::string first = Send(ana, chat.IdChat, "uno");
    Send(ana, chat.IdChat, "dos");
    Send(luis, chat.IdChat, "tres");

    log::Capture logs;
    auto received = std::make_shared<Received>();
    bool thrown = false;
    luis.backend->ListenForMessages(
        [received, &thrown](std::shared_ptr<const Message> message) {
            if (!thrown) {
                thrown = true;
                throw std::runtime_error("the screen could not show it");
            }
            received->messages.push_back(std::move(message));
        },
        [received](const FirebaseController::BackendError& error) { received->errors.push_back(error.message); }, chat);
    ASSERT_TRUE(WaitFor([&] { return received->messages.size() == 2; })) << received->messages.size();
    Send(ana, chat.IdChat, "cuatro");
    ASSERT_TRUE(WaitFor([&] { return received->messages.size() == 3; })) << received->messages.size();

    EXPECT_EQ(Texts(*received), (std::vector<std::string>{"dos", "tres", "cuatro"}));
    EXPECT_EQ(received->errors, std::vector<std::string>{"Mensaje no recibido: " + first});
    EXPECT_TRUE(logs.has(log::Level::Error, "Mensaje no recibido: " + first + ": the screen could not show it"));
}

} // namespace
} // namespace quorrel::test
