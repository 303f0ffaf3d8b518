// Buttons, fields, toggles, sliders and the element tree: the behaviour controllers rely on.

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace quorrel::ui;

namespace {

// Drives buttons, fields, toggles, sliders, panels and images directly from code. Most cases
// attach listeners that append to a local vector, so one comparison checks order, count and the
// value handed over; signal spies count the Qt signals beside them. The listeners capture those
// locals by reference, so the locals are declared before anything that fires. The element cases
// check which children the tree reports and when a visibility change is announced.
TEST(Button, RunsListenersInOrderAndOnlyWhileInteractableAndNotBusy)
{
    Button button("BtLogin");
    std::vector<int> calls;
    button.addListener([&] { calls.push_back(1); });
    button.addListener([&] { calls.push_back(2); });
    QSignalSpy clicked(&button, &Button::clicked);

    button.click();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    button.setInteractable(false);
    button.click();
    // The refused click neither ran a listener nor emitted the signal: still two calls and one
    // clicked.
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(clicked.count(), 1);

    button.setInteractable(true);
    QSignalSpy busyChanged(&button, &Button::busyChanged);
    button.setBusy(true);
    button.click();
    EXPECT_EQ(calls.size(), 2u) << "what it started still runs";
    button.setBusy(false);
    button.click();
    EXPECT_EQ(calls.size(), 4u);
    // One signal for turning busy on and one for turning it off; the click refused in between adds
    // none.
    EXPECT_EQ(busyChanged.count(), 2);

    button.removeAllListeners();
    button.click();
    EXPECT_EQ(calls.size(), 4u);
}

TEST(Button, ListenerMayRewireTheButtonDuringAClick)
{
    Button button("BtRegister");
    std::vector<std::string> calls;
    button.addListener([&] {
        calls.push_back("first");
        // Empties the list while a click is walking it. "second" must still run in this click, and
        // the listener added next must wait for the following one.
        button.removeAllListeners();
        button.addListener([&] { calls.push_back("new"); });
    });
    button.addListener([&] { calls.push_back("second"); });
    button.click(); // the click in progress runs the list it started with
    button.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "new"}));
}

TEST(Listeners, EndWithTheirOwner)
{
    // A listener added with an owner (a Lifetime or a QObject) is skipped and dropped once the
    // owner is gone, also when an earlier listener of the same click destroys it.
    Button button("BtLogin");
    std::vector<std::string> ran;
    // Both owners sit behind pointers so that the test can end each at a chosen moment: the object
    // in the middle of a click, the lifetime between two clicks.
    auto lifetime = std::make_unique<quorrel::clock::Lifetime>();
    auto object = std::make_unique<QObject>();
    button.addListener([&] {
        ran.push_back("own");
        object.reset();
    });
    button.addListener(object.get(), [&] { ran.push_back("object"); });
    button.addListener(*lifetime, [&] { ran.push_back("lifetime"); });
    EXPECT_EQ(button.listenerCount(), 3u);
    button.click();
    // All three listeners were registered when the click began, but the first destroyed the
    // object, so the owner has to be checked just before each listener runs and not once at the
    // start.
    EXPECT_EQ(ran, (std::vector<std::string>{"own", "lifetime"}));
    lifetime.reset();
    ran.clear();
    button.click();
    EXPECT_EQ(ran, (std::vector<std::string>{"own"}));
    // Down from three to one: listeners with dead owners leave the list and are not merely
    // skipped. The one added without an owner stays.
    EXPECT_EQ(button.listenerCount(), 1u);

    InputField field("EmailText");
    std::string submitted;
    {
        // This owner ends with the inner block, before the submit below, so the submitted text
        // never reaches the string.
        quorrel::clock::Lifetime owner;
        field.addSubmitListener(owner, [&](const QString& text) { submitted = text.toStdString(); });
    }
    field.setText("ana@example.com");
    field.submit();
    EXPECT_TRUE(submitted.empty());
}

TEST(Element, TreeGivesChildrenWithoutTheOwnBackground)
{
    Panel panel("PanelLogin");
    Button button("BtLogin", &panel);
    Image icon("Icon", &button);
    ASSERT_NE(button.label(), nullptr);
    EXPECT_EQ(button.label()->objectName(), "BtLogin.label");
    // The label the button made itself comes first, then the icon added later. The button's
    // background image is also part of it but is left out of the list.
    EXPECT_EQ(button.childElements(), (QList<Element*>{button.label(), &icon}));
    EXPECT_EQ(panel.childElements(), (QList<Element*>{&button}));
    EXPECT_EQ(panel.image(), panel.background());
    // With Label::None no label is made, so callers must expect a null label from such a button.
    EXPECT_EQ(Button("BtMenu", nullptr, true, Button::Label::None).label(), nullptr);
}

TEST(Element, VisibilityNotifiesOnlyOnChange)
{
    Panel panel("PanelTitle", nullptr, true);
    QSignalSpy changed(&panel, &Element::visibleChanged);
    // The panel already shows, so this call is silent. Of the three calls only the first
    // setVisible(false) changes anything, hence a count of one.
    panel.setVisible(true);
    panel.setVisible(false);
    panel.setVisible(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(panel.visible());
}

TEST(InputField, SubmitAndSelectRunListenersWithTheText)
{
    InputField field("EmailText");
    std::vector<std::string> events;
    field.addSubmitListener([&](const QString& text) { events.push_back("submit " + text.toStdString()); });
    field.addSelectListener([&](const QString& text) { events.push_back("select " + text.toStdString()); });
    field.select();
    field.setText("ana@example.com");
    field.submit();
    // The select came before any text was set, so its listener received an empty string and the
    // entry ends after the space.
    EXPECT_EQ(events, (std::vector<std::string>{"select ", "submit ana@example.com"}));
    field.removeAllListeners();
    field.submit();
    EXPECT_EQ(events.size(), 2u);
}

TEST(Toggle, NotifiesChangesUnlessRestoredSilently)
{
    Toggle toggle("ToggleEcho");
    std::vector<bool> values;
    toggle.addListener([&](bool on) { values.push_back(on); });
    toggle.setIsOn(true);
    toggle.setIsOn(true);
    // Restores a value without telling listeners. Together with the repeated setIsOn(true) above,
    // this leaves a single entry in the list although the toggle ends up off.
    toggle.setIsOnWithoutNotify(false);
    EXPECT_EQ(values, (std::vector<bool>{true}));
    EXPECT_FALSE(toggle.isOn());
}

TEST(Slider, ClampsToItsRange)
{
    // The range is 0.5 to 1.5, starting at 1. Setting 9 gives 1.5 and setting -1 gives 0.5, and
    // listeners receive the clamped value, not the requested one.
    Slider slider("SliderPitch", nullptr, 0.5, 1.5, 1);
    std::vector<double> values;
    slider.addListener([&](double v) { values.push_back(v); });
    slider.setValue(9);
    slider.setValue(-1);
    EXPECT_EQ(values, (std::vector<double>{1.5, 0.5}));
    Image image("Wave");
    // The fill amount is limited as well: 1.7 is stored as 1.0.
    image.setFillAmount(1.7);
    EXPECT_EQ(image.fillAmount(), 1.0);
}

} // namespace
