// The automation channel against the real design offscreen: a press lands on the item asked for,
// even when the layout around it changed a moment before and no frame has been drawn since; the
// history keeps notices and pages that came and went; "settled" waits for an item to stop moving.
#include "DesignFixture.h"

#include "automation/AutomationChannel.h"
#include "platform/clock/Detached.h"
#include "screens/items/ChatUI.h"
#include "screens/views/DesignIcons.h"

#include "presentation/MessageController.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace {

using quorrel::ui::ItemList;

// One request through the channel; a late answer ("settled") is waited for on the event loop.
QJsonObject ask(quorrel::app::AutomationChannel& channel, const QJsonObject& request)
{
    std::optional<QJsonObject> answer;
    channel.answer(QJsonDocument(request).toJson(QJsonDocument::Compact),
                   [&](const QJsonObject& reply) { answer = reply; });
    for (const QDeadlineTimer deadline(20000); !answer && !deadline.hasExpired();)
        QTest::qWait(5); // polling interval
    return answer.value_or(QJsonObject{{"ok", false}, {"error", "no answer"}});
}

class AutomationChannelTest : public DesignFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(load());
        channel = std::make_unique<quorrel::app::AutomationChannel>(*window);
        auto& group = *screen().groupScreen;
        const quorrel::screens::ItemLook look{group.ImageChatCard, group.TextChatCard};
        for (ItemList* slot : {group.GlobalSlot, group.VisibleSlot, group.InvisibleSlot})
            slot->setTemplate("chat", [look] {
                return new ChatUI(
                    quorrel::screens::chatIcons(), "ana", [](Chat) -> QCoro::Task<std::string> { co_return "Bea"; },
                    look);
            });
        screen().title->PanelTitle->setVisible(false);
        group.PanelChats->setVisible(true);
        settle();
    }

    // Adds a chat to `slot`; a click on it records the chat's id.
    void add(ItemList& slot, const Chat& c)
    {
        slot.setVisible(true);
        auto* item = qobject_cast<ChatUI*>(slot.instantiate("chat"));
        ASSERT_NE(item, nullptr);
        quorrel::clock::startDetached(item->SetUI(c), "SetUI", [] { ADD_FAILURE() << "SetUI failed"; });
        item->ClickChatAction = [this](const Chat& clicked) { opened.push_back(clicked.IdChat); };
    }

    QJsonObject ask(const QJsonObject& request) { return ::ask(*channel, request); }

    std::unique_ptr<quorrel::app::AutomationChannel> channel;
    std::vector<std::string> opened;
};

// The personal chats arrive first and lie at the top; the group chat then takes the first slot
// and pushes them down, but only once the layout is polished again.
TEST_F(AutomationChannelTest, ARowClickedRightAfterItsSlotGrewPressesThatRow)
{
    auto& group = *screen().groupScreen;
    add(*group.InvisibleSlot, Chat("giving", "g", {{"ana", false}, {"bea", true}}, "Personal"));
    add(*group.VisibleSlot, Chat("receiving", "g", {{"carlos", false}, {"ana", true}}, "Personal"));
    settle();
    QTest::qWait(50); // drawn with the personal chats at the top
    add(*group.GlobalSlot, Chat("everyone", "g", {{"ana", true}, {"bea", true}, {"carlos", true}}));

    const QJsonObject answer = ask({{"do", "click"}, {"name", "GlobalSlot"}, {"row", 0}});
    EXPECT_TRUE(answer.value("ok").toBool()) << answer.value("error").toString().toStdString();
    EXPECT_EQ(opened, std::vector<std::string>{"everyone"});
}

class AutomationHistoryTest : public DesignFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(load());
        notices = std::make_unique<Controllers::MessageController>(*screen().notice, clock);
        channel = std::make_unique<quorrel::app::AutomationChannel>(*window);
        channel->watchNotices(*notices);
        screen().login->PanelLogin->setVisible(true);
        settle();
    }

    std::vector<QJsonObject> since(int mark)
    {
        std::vector<QJsonObject> events;
        for (const auto& event : ask(*channel, {{"do", "history"}, {"since", mark}}).value("events").toArray())
            events.push_back(event.toObject());
        return events;
    }

    std::unique_ptr<Controllers::MessageController> notices;
    std::unique_ptr<quorrel::app::AutomationChannel> channel;
};

// Each notice shows for 1.5 s; a test that polls the banner between two of them sees neither.
TEST_F(AutomationHistoryTest, NoticesAndPagesThatCameAndWentStaySinceTheMarkOfTheTap)
{
    using Type = Controllers::MessageController::MessageType;
    notices->PublishMessage("Antes del toque", Type::Standard);
    const QJsonObject tap = ask(*channel, {{"do", "click"}, {"name", "BtLinkToRegister"}});
    ASSERT_TRUE(tap.value("ok").toBool()) << tap.value("error").toString().toStdString();
    notices->PublishMessage("Grupo Navidad archivado", Type::Successfully);
    screen().groupScreen->PanelChats->setVisible(true);
    clock.advance(Controllers::MessageController::kShowSeconds);
    notices->PublishMessage("No se ha podido archivar", Type::Error);
    clock.advance(Controllers::MessageController::kShowSeconds);
    ASSERT_FALSE(screen().notice->PanelMessage->visible()) << "both notices have come and gone";

    QStringList shown;
    QStringList pages;
    int lastSeq = -1;
    for (const QJsonObject& event : since(tap.value("mark").toInt())) {
        EXPECT_GT(event.value("seq").toInt(), lastSeq);
        lastSeq = event.value("seq").toInt();
        if (event.contains("notice"))
            shown << event.value("kind").toString() + ": " + event.value("notice").toString();
        else
            pages << event.value("page").toString();
    }
    EXPECT_EQ(shown, (QStringList{"success: Grupo Navidad archivado", "error: No se ha podido archivar"}));
    EXPECT_TRUE(pages.contains("PanelChats")) << pages.join(' ').toStdString();
    EXPECT_TRUE(since(0).front().contains("page")) << "the pages shown at the start come first";
}

// The title's brand slides up (250 ms) when the sign-in sheet shows; a tap during it can miss.
TEST_F(AutomationHistoryTest, SettledAnswersOnceTheItemHasStoppedMoving)
{
    EXPECT_FALSE(ask(*channel, {{"do", "settled"}, {"name", "BtRegister"}}).value("ok").toBool())
        << "a hidden item never settles";
    screen().login->PanelLogin->setVisible(false);
    settle();
    QQuickItem* brand = findItem("TextTitleName")->parentItem();
    const double restingY = brand->y();
    screen().login->PanelLogin->setVisible(true);
    const QJsonObject answer = ask(*channel, {{"do", "settled"}, {"name", "TextTitleName"}});
    EXPECT_TRUE(answer.value("ok").toBool()) << answer.value("error").toString().toStdString();
    EXPECT_NE(brand->y(), restingY);
    EXPECT_TRUE(brand->y() == 22 || brand->y() == 56)
        << "at its place beside the sheet, not on the way: " << brand->y();
}

} // namespace
