// How one themed element applies its slot, and the theme-change event's subscriber rules.

#include "ThemeFixture.h"

#include "common/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "presentation/ThemeObject.h"

#include <memory>

using Scriptables::ThemeDetailObject;
using namespace quorrel::ui;

namespace {

// Attaches a ThemeObject to a single element, enables and starts it by hand, and compares the
// element's colours with the detail the current theme gives for the slot. SetUp makes the dark
// theme current, and dark() looks expected colours up in whatever theme is current, so it stops
// giving dark's values once a test picks another. The last test needs no elements: it counts which
// callbacks a raise of the change event reaches.
class ThemeObjectTest : public ThemeFixture {
protected:
    void SetUp() override { themeManager.SetTheme("dark"); }

    // OnEnable adds a subscription to the change event. The element has its colours by the time
    // this returns, with no Raise needed.
    std::unique_ptr<ThemeObject> themed(Element& element, ThemeDetailObject slot)
    {
        auto object = std::make_unique<ThemeObject>(element, slot, themeManager, themeChanged, clock);
        object->OnEnable();
        object->Start();
        return object;
    }

    // Dereferences without a check, so the slot must be one the current theme fills;
    // IMAGE_BACKGROUND, for example, has no detail in the dark theme.
    const Scriptables::ThemeDetail& dark(ThemeDetailObject slot) { return *themeManager.GetDetail(slot); }
};

TEST_F(ThemeObjectTest, ButtonWithOneLabelColoursItWithTheSecondColour)
{
    Button button("BtLogin");
    auto object = themed(button, ThemeDetailObject::BUTTON);
    EXPECT_EQ(button.background()->color(), dark(ThemeDetailObject::BUTTON).color);
    EXPECT_EQ(button.label()->color(), dark(ThemeDetailObject::BUTTON).color2);
}

TEST_F(ThemeObjectTest, ButtonWithTwoChildrenKeepsItsLabels)
{
    Button button("BtGroup");
    // As a child of the button, this gives it a second text beside its own label, and color2 must
    // then go to neither.
    Text extra("Count", &button);
    const QColor before = button.label()->color();
    auto object = themed(button, ThemeDetailObject::BUTTON);
    EXPECT_EQ(button.background()->color(), dark(ThemeDetailObject::BUTTON).color);
    EXPECT_EQ(button.label()->color(), before);
    // Compares with the label's first colour, so it relies on a new Text starting in the same
    // colour as a button's label.
    EXPECT_EQ(extra.color(), before);
}

TEST_F(ThemeObjectTest, FontSlotOnAnElementWithoutTextColoursItsImage)
{
    Panel panel("PanelIcon");
    auto object = themed(panel, ThemeDetailObject::MENU_FONT);
    EXPECT_EQ(panel.background()->color(), dark(ThemeDetailObject::MENU_FONT).color);
}

TEST_F(ThemeObjectTest, RichTextIsPreferredForFontSlots)
{
    Text rich("TextHelp", nullptr, true, Text::Kind::Rich);
    auto object = themed(rich, ThemeDetailObject::MAIN_FONT);
    EXPECT_EQ(rich.color(), dark(ThemeDetailObject::MAIN_FONT).color);
}

TEST_F(ThemeObjectTest, BackgroundSlotOnAnElementWithoutImageLogsAndChangesNothing)
{
    // The parent is needed for the log line, which names both the object and its parent.
    Panel parent("PanelGroups");
    Text text("TextGroupName", &parent);
    const QColor before = text.color();
    quorrel::log::Capture capture;
    auto object = themed(text, ThemeDetailObject::MAIN_BACKGROUND);
    EXPECT_EQ(text.color(), before);
    EXPECT_TRUE(capture.has(quorrel::log::Level::Error,
                            "Excepción:the element has no image - Object:TextGroupName - Parent:PanelGroups"));
}

TEST_F(ThemeObjectTest, EveryEnableRegistersAndDestroyedElementsAreLeftAlone)
{
    auto text = std::make_unique<Text>("TextEmail");
    auto object = themed(*text, ThemeDetailObject::MAIN_FONT);
    // With the call inside themed() this makes two registrations for one object, and destroying
    // the object must remove both.
    object->OnEnable();
    EXPECT_EQ(themeChanged.subscriberCount(), 2u);
    // The element goes before its ThemeObject, whose subscriptions are still live when the raise
    // arrives.
    text.reset();
    themeManager.SetTheme("light");
    themeChanged.Raise(); // reaches a destroyed element: nothing happens
    object.reset();
    EXPECT_EQ(themeChanged.subscriberCount(), 0u);
    themeChanged.Raise();
}

TEST_F(ThemeObjectTest, SetDetailAppliesTheNewSlotAtTheEndOfTheFrame)
{
    Image image("HelpIndex");
    auto object = themed(image, ThemeDetailObject::BUTTON_WITHOUT_TEXT);
    object->SetDetail(ThemeDetailObject::MAIN_BACKGROUND2);
    EXPECT_EQ(image.color(), dark(ThemeDetailObject::BUTTON_WITHOUT_TEXT).color);
    clock.endFrame();
    EXPECT_EQ(object->detail(), ThemeDetailObject::MAIN_BACKGROUND2);
    EXPECT_EQ(image.color(), dark(ThemeDetailObject::MAIN_BACKGROUND2).color);

    object->SetDetail(ThemeDetailObject::HEADER_BACKGROUND);
    object.reset();
    clock.endFrame(); // the pending change finds its ThemeObject gone
}

TEST(ThemeChangeEvent, ChangesDuringARaiseAffectOnlyLaterRaises)
{
    quorrel::presentation::ThemeChangeEvent event;
    event.Raise();
    int early = 0;
    int late = 0;
    quorrel::presentation::ThemeChangeEvent::Subscription lateId = 0;
    const auto earlyId = event.Subscribe([&] {
        ++early;
        if (!lateId)
            lateId = event.Subscribe([&] { ++late; });
    });
    // This callback runs in the second raise too, when earlyId is already gone, so unsubscribing a
    // missing id must do no harm.
    event.Subscribe([&] { event.Unsubscribe(earlyId); });
    // In this raise the first callback sets early to 1 and subscribes the late one, then the
    // second callback removes the first. The late callback waits for the next raise, which leaves
    // early at 1 and brings late to 1.
    event.Raise();
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0);
    event.Raise();
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

} // namespace
