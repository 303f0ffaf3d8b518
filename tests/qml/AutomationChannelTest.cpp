// The automation channel against the real design offscreen: a press lands on the item asked for,
// even when the layout around it changed a moment before and no frame has been drawn since.
#include "DesignFixture.h"

#include "automation/AutomationChannel.h"
#include "platform/clock/Detached.h"
#include "screens/items/ChatUI.h"
#include "screens/views/DesignIcons.h"

#include <QJsonDocument>

namespace {

using quorrel::ui::ItemList;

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
        quorrel::clock::startDetached(item->SetUI(c), "SetUI");
        item->ClickChatAction = [this](const Chat& clicked) { opened.push_back(clicked.IdChat); };
    }

    QJsonObject ask(const QJsonObject& request)
    {
        return channel->answer(QJsonDocument(request).toJson(QJsonDocument::Compact));
    }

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

} // namespace
