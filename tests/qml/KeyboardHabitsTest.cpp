// Desktop habits on the real design, with real key and mouse events: Escape presses the topmost
// panel's back or cancel control, a press outside a menu closes it, Enter sends the form a field
// belongs to (and answers a question), Tab and Shift+Tab go round the controls of the topmost
// panel in reading order, and Space or Enter press the control that has the keyboard. Pictures of
// the focus ring in every theme go to the screenshot folder.

#include "DesignFixture.h"

#include "editor/ContactUI.h"

#include <QDir>
#include <QImage>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using quorrel::ui::Button;

class KeyboardHabitsTest : public DesignFixture {
protected:
    void SetUp() override { load("light"); }

    // Lets the panels just shown lay out, so that presses land where their items are.
    void laidOut()
    {
        settle();
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
    }

    // Counts the presses of each button given, by name.
    void count(std::initializer_list<Button*> buttons)
    {
        for (Button* button : buttons)
            button->addListener([this, name = button->objectName().toStdString()] { ++presses[name]; });
    }
    std::map<std::string, int> only(const Button* button) const { return {{button->objectName().toStdString(), 1}}; }

    QPoint centreOf(const QString& name) const
    {
        QQuickItem* item = findItem(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item ? item->mapToScene(item->boundingRect().center()).toPoint() : QPoint();
    }
    void typeText(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window, *c);
        settle();
    }
    QString focused() const { return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(); }

    // Presses Tab (or Shift+Tab) until the keyboard comes back to where the round began; the names
    // met on the way, in order.
    QStringList tabRound(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QStringList names;
        QTest::keyClick(window, Qt::Key_Tab, modifiers);
        const QQuickItem* first = window->activeFocusItem();
        for (int step = 0; step < 60 && first; ++step) {
            names.push_back(focused());
            QTest::keyClick(window, Qt::Key_Tab, modifiers);
            if (window->activeFocusItem() == first)
                break;
        }
        return names;
    }

    std::map<std::string, int> presses;
};

// Each panel over what it covers, and the control Escape presses there (and no other).
struct EscapeCase {
    const char* name;
    std::function<void(MainScreen&)> show;
    std::function<Button*(MainScreen&)> cancel;
};

const EscapeCase escapeCases[] = {
    {"confirmation", [](MainScreen& s) { s.confirmation->PanelConfirmation->setVisible(true); },
     [](MainScreen& s) { return s.confirmation->BtCancel; }},
    {"date picker over the editor",
     [](MainScreen& s) {
         s.newGroup->PanelNewGroup->setVisible(true);
         s.datePicker->PanelDatePicker->setVisible(true);
     },
     [](MainScreen& s) { return s.datePicker->_btBack; }},
    {"editor", [](MainScreen& s) { s.newGroup->PanelNewGroup->setVisible(true); },
     [](MainScreen& s) { return s.newGroup->BtBack; }},
    {"join dialog", [](MainScreen& s) { s.joinGroup->PanelJoinGroup->setVisible(true); },
     [](MainScreen& s) { return s.joinGroup->BtBackJoinGroup; }},
    {"main menu",
     [](MainScreen& s) {
         s.home->PanelGroups->setVisible(true);
         s.home->PanelMenu->setVisible(true);
     },
     [](MainScreen& s) { return s.home->BtMenu; }},
    {"group menu over the group screen",
     [](MainScreen& s) {
         s.groupScreen->PanelChats->setVisible(true);
         s.menuGroup->PanelMenuGroup->setVisible(true);
     },
     [](MainScreen& s) { return s.groupScreen->BtMenuGroup; }},
    {"help tour over the home view",
     [](MainScreen& s) {
         s.home->PanelGroups->setVisible(true);
         s.help->PanelHelp->setVisible(true);
     },
     [](MainScreen& s) { return s.help->BtBackHelp; }},
    {"chat", [](MainScreen& s) { s.chat->PanelMessages->setVisible(true); },
     [](MainScreen& s) { return s.chat->BtBackMessages; }},
};

TEST_F(KeyboardHabitsTest, EscapePressesTheTopmostPanelsBackOrCancelControl)
{
    for (const EscapeCase& c : escapeCases) {
        SCOPED_TRACE(c.name);
        load("light");
        presses.clear();
        auto& s = screen();
        count({s.confirmation->BtCancel, s.confirmation->BtConfirm, s.datePicker->_btBack, s.newGroup->BtBack,
               s.joinGroup->BtBackJoinGroup, s.home->BtMenu, s.groupScreen->BtMenuGroup, s.groupScreen->BtBackGroup,
               s.help->BtBackHelp, s.chat->BtBackMessages, s.login->BtLogin});
        c.show(s);
        laidOut();
        QTest::keyClick(window, Qt::Key_Escape);
        settle();
        EXPECT_EQ(presses, only(c.cancel(s)));
    }
}

TEST_F(KeyboardHabitsTest, EscapeCancelsAlsoWhileAFieldHasTheKeyboard)
{
    auto& s = screen();
    count({s.joinGroup->BtBackJoinGroup, s.joinGroup->BtRealJoinGroup});
    s.joinGroup->PanelJoinGroup->setVisible(true);
    laidOut();
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("IFCodeJoinGroup"));
    typeText("abc");
    ASSERT_EQ(s.joinGroup->IFCodeJoinGroup->text(), "abc");
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(presses, only(s.joinGroup->BtBackJoinGroup));
}

TEST_F(KeyboardHabitsTest, APressOutsideAMenuClosesItAndWorksAsWithTheMenuClosed)
{
    auto& s = screen();
    // As Manager binds them: each menu's button opens and closes it.
    const auto toggles = [](Button* button, quorrel::ui::Panel* menu) {
        button->addListener([menu] { menu->setVisible(!menu->visible()); });
    };
    toggles(s.home->BtMenu, s.home->PanelMenu);
    toggles(s.groupScreen->BtMenuGroup, s.menuGroup->PanelMenuGroup);
    count({s.groupScreen->BtBackGroup, s.home->BtEmptyNewGroup, s.home->BtMenu, s.groupScreen->BtMenuGroup});

    s.home->PanelGroups->setVisible(true);
    s.home->PanelMenu->setVisible(true);
    laidOut();
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("BtEmptyNewGroup"));
    settle();
    EXPECT_FALSE(s.home->PanelMenu->visible());
    EXPECT_EQ(presses, (std::map<std::string, int>{{"BtEmptyNewGroup", 1}, {"BtMenu", 1}}));
    // A press on the menu's own button while it is open closes it once (it does not reopen).
    s.home->PanelMenu->setVisible(true);
    settle();
    presses.clear();
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("BtMenu"));
    settle();
    EXPECT_FALSE(s.home->PanelMenu->visible());
    EXPECT_EQ(presses, only(s.home->BtMenu));

    s.home->PanelGroups->setVisible(false);
    s.groupScreen->PanelChats->setVisible(true);
    s.menuGroup->PanelMenuGroup->setVisible(true);
    laidOut();
    presses.clear();
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("BtBackGroup"));
    settle();
    EXPECT_FALSE(s.menuGroup->PanelMenuGroup->visible());
    EXPECT_EQ(presses, (std::map<std::string, int>{{"BtBackGroup", 1}, {"BtMenuGroup", 1}}));
    // On an empty part of the page it only closes the menu.
    s.menuGroup->PanelMenuGroup->setVisible(true);
    settle();
    presses.clear();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, window->height() - 20));
    settle();
    EXPECT_FALSE(s.menuGroup->PanelMenuGroup->visible());
    EXPECT_EQ(presses, only(s.groupScreen->BtMenuGroup));
}

// A field with something typed in, Enter, and the button that sends its form.
struct EnterCase {
    const char* name;
    std::function<void(MainScreen&)> show;
    std::function<quorrel::ui::InputField*(MainScreen&)> field;
    std::function<Button*(MainScreen&)> sends;
};

const EnterCase enterCases[] = {
    {"sign-in", [](MainScreen& s) { s.login->PanelLogin->setVisible(true); },
     [](MainScreen& s) { return s.login->PasswordText; }, [](MainScreen& s) { return s.login->BtLogin; }},
    {"registration",
     [](MainScreen& s) {
         s.login->PanelLogin->setVisible(true);
         s.login->BtLogin->setVisible(false);
         s.login->BtRegister->setVisible(true);
     },
     [](MainScreen& s) { return s.login->EmailText; }, [](MainScreen& s) { return s.login->BtRegister; }},
    {"display name",
     [](MainScreen& s) {
         // A new account's: the name first.
         s.profile->PanelDisplayName->setVisible(true);
         s.profile->PanelInfoDisplayName->setVisible(false);
         s.profile->PanelChangeDisplayName->setVisible(true);
     },
     [](MainScreen& s) { return s.profile->InputFieldDisplayName; },
     [](MainScreen& s) { return s.profile->BtAddDisplayName; }},
    {"join dialog", [](MainScreen& s) { s.joinGroup->PanelJoinGroup->setVisible(true); },
     [](MainScreen& s) { return s.joinGroup->IFCodeJoinGroup; },
     [](MainScreen& s) { return s.joinGroup->BtRealJoinGroup; }},
    {"editor's first step", [](MainScreen& s) { s.newGroup->PanelNewGroup->setVisible(true); },
     [](MainScreen& s) { return s.newGroup->IFPresupuesto; }, [](MainScreen& s) { return s.newGroup->BtNextStep1; }},
};

TEST_F(KeyboardHabitsTest, EnterInAFieldSendsItsForm)
{
    for (const EnterCase& c : enterCases) {
        SCOPED_TRACE(c.name);
        load("light");
        presses.clear();
        auto& s = screen();
        count({s.login->BtLogin, s.login->BtRegister, s.profile->BtAddDisplayName, s.joinGroup->BtRealJoinGroup,
               s.joinGroup->BtBackJoinGroup, s.newGroup->BtNextStep1, s.newGroup->BtGoToStep2});
        c.show(s);
        laidOut();
        quorrel::ui::InputField* field = c.field(s);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(field->objectName()));
        typeText("ab");
        QTest::keyClick(window, Qt::Key_Return);
        settle();
        EXPECT_EQ(field->text(), "ab");
        EXPECT_EQ(presses, only(c.sends(s)));
    }
}

TEST_F(KeyboardHabitsTest, AQuestionIsAnsweredWithTheKeyboard)
{
    auto& s = screen();
    count({s.confirmation->BtConfirm, s.confirmation->BtCancel});
    s.confirmation->PanelConfirmation->setVisible(true);
    settle();
    // Nothing of the question has the keyboard yet: Enter confirms.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(presses, only(s.confirmation->BtConfirm));
    // Tab goes round its two answers only; Space and Enter press the one with the keyboard.
    presses.clear();
    EXPECT_EQ(tabRound().join(' ').toStdString(), "BtCancel BtConfirm");
    ASSERT_EQ(focused(), "BtCancel");
    QTest::keyClick(window, Qt::Key_Space);
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(presses, (std::map<std::string, int>{{"BtCancel", 2}}));
}

TEST_F(KeyboardHabitsTest, TabGoesRoundTheTopmostPanelInReadingOrder)
{
    auto& s = screen();
    s.title->PanelTitle->setVisible(true);
    s.login->PanelLogin->setVisible(true);
    laidOut();
    // The sign-in sheet: fields, then the buttons, top to bottom; both ways round.
    const QStringList round = tabRound();
    ASSERT_GE(round.size(), 4) << round.join(' ').toStdString();
    EXPECT_EQ(round.mid(0, 3).join(' ').toStdString(), "EmailText PasswordText BtLogin");
    for (qsizetype i = 1; i < round.size(); ++i)
        EXPECT_LT(centreOf(round[i - 1]).y(), centreOf(round[i]).y()) << round[i].toStdString();
    QStringList back = tabRound(Qt::ShiftModifier);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back.join(' ').toStdString(), round.join(' ').toStdString());

    // The join dialog over it: the round stays in the dialog, Shift+Tab (and Backtab) too.
    s.joinGroup->PanelJoinGroup->setVisible(true);
    settle();
    EXPECT_EQ(tabRound().join(' ').toStdString(), "IFCodeJoinGroup BtBackJoinGroup BtRealJoinGroup");
    ASSERT_EQ(focused(), "IFCodeJoinGroup");
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), "BtRealJoinGroup");
    QTest::keyClick(window, Qt::Key_Backtab);
    EXPECT_EQ(focused(), "BtBackJoinGroup");
}

// Whether a press on `item` does something: a pointer handler of its own, or a mouse area that
// takes a button (not a modal blocker, nor a menu's press-outside area).
bool pressable(const QQuickItem* item)
{
    if (item->inherits("QQuickMouseArea"))
        return !item->property("modalBlocker").isValid() && !item->property("toggle").isValid()
            && item->property("acceptedButtons").toInt() != Qt::NoButton;
    for (const QObject* child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    return false;
}

// Whether Tab reaches `item` or the control it is part of (a wheel's entry, a field's own tap).
bool reachedByTab(const QQuickItem* item)
{
    for (; item; item = item->parentItem())
        if (item->activeFocusOnTab())
            return true;
    return false;
}

// Every control shown in `s` that a press works, by its description, that Tab does not reach.
QStringList untabbable(QQuickItem* root)
{
    QStringList found;
    const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        if (item->isEnabled() && pressable(item) && !reachedByTab(item))
            found << QStringLiteral("%1 %2").arg(QString::fromLatin1(item->metaObject()->className()),
                                                 item->objectName());
        for (QQuickItem* child : item->childItems())
            visit(child);
    };
    visit(root);
    return found;
}

TEST_F(KeyboardHabitsTest, TabReachesEveryControlAPressWorks)
{
    const std::pair<const char*, std::function<void(MainScreen&)>> views[] = {
        {"sign-in", [](MainScreen& s) { s.login->PanelLogin->setVisible(true); }},
        {"home and menu",
         [](MainScreen& s) {
             s.home->PanelGroups->setVisible(true);
             s.home->PanelMenu->setVisible(true);
         }},
        {"group screen", [](MainScreen& s) { s.groupScreen->PanelChats->setVisible(true); }},
        {"group menu",
         [](MainScreen& s) {
             s.groupScreen->PanelChats->setVisible(true);
             s.menuGroup->PanelMenuGroup->setVisible(true);
         }},
        {"editor, first step", [](MainScreen& s) { s.newGroup->PanelNewGroup->setVisible(true); }},
        {"editor, contacts",
         [](MainScreen& s) {
             s.newGroup->PanelNewGroup->setVisible(true);
             s.newGroup->PanelStep1->setVisible(false);
             s.newGroup->PanelStep2->setVisible(true);
             s.newGroup->GridContacts->setTemplate("contact", [] { return new ContactUI(); });
             s.newGroup->GridContacts->instantiate("contact");
         }},
        {"date picker", [](MainScreen& s) { s.datePicker->PanelDatePicker->setVisible(true); }},
        {"settings", [](MainScreen& s) { s.settings->PanelAjustes->setVisible(true); }},
        {"information", [](MainScreen& s) { s.info->PanelInfo->setVisible(true); }},
        {"recorder, effects",
         [](MainScreen& s) {
             s.recorder->PanelAudioRecorder->setVisible(true);
             s.recorder->Panel1->setVisible(false);
             s.recorder->Panel2->setVisible(true);
         }},
        {"help tour", [](MainScreen& s) { s.help->PanelHelp->setVisible(true); }},
        {"wish editor", [](MainScreen& s) { s.wishList->PanelWishEditor->setVisible(true); }},
        {"chat", [](MainScreen& s) { s.chat->PanelMessages->setVisible(true); }},
    };
    for (const auto& [name, show] : views) {
        SCOPED_TRACE(name);
        load("light");
        show(screen());
        laidOut();
        const QStringList missed = untabbable(window->contentItem());
        EXPECT_TRUE(missed.isEmpty()) << missed.join(", ").toStdString();
    }
}

// The tooltip of an icon control, or null.
QObject* toolTipOf(QQuickItem* control)
{
    for (QObject* child : control->children())
        if (child->inherits("QQuickToolTip"))
            return child;
    return nullptr;
}

TEST_F(KeyboardHabitsTest, IconButtonsSayWhatTheyDoInATooltip)
{
    const auto groupScreen = [](MainScreen& s) { s.groupScreen->PanelChats->setVisible(true); };
    // A hidden giver's chat: the microphone shows.
    const auto chat = [](MainScreen& s) {
        s.chat->PanelMessages->setVisible(true);
        s.chat->_btAudioRecorder->setVisible(true);
    };
    const auto editor = [](MainScreen& s) { s.newGroup->PanelNewGroup->setVisible(true); };
    const struct {
        std::function<void(MainScreen&)> show;
        const char* control;
        const char* says;
    } icons[] = {
        {groupScreen, "BtBackGroup", "Volver"},
        {groupScreen, "BtMenuGroup", "Menú"},
        {chat, "BtBackMessages", "Volver"},
        {chat, "BtSend", "Enviar mensaje"},
        {chat, "_btAudioRecorder", "Grabar un mensaje de voz"},
        {editor, "IFDrawDateCalendar", "Elegir en el calendario"},
    };
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.control);
        load("light");
        icon.show(screen());
        laidOut();
        QQuickItem* control = findItem(icon.control);
        ASSERT_NE(control, nullptr);
        QObject* tip = toolTipOf(control);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->property("text").toString(), icon.says);
        // With the keyboard on the control the tooltip shows at once; the pointer over it counts
        // as hovering (the tooltip then shows after a moment).
        control->forceActiveFocus(Qt::TabFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tip->property("visible").toBool(); }));
        QTest::mouseMove(window, control->mapToScene(control->boundingRect().center()).toPoint());
        EXPECT_TRUE(tip->property("hovered").toBool());
    }
}

TEST_F(KeyboardHabitsTest, TheFocusRingShowsInEveryTheme)
{
    for (const QString theme : {"christmas", "light", "dark"}) {
        load(theme);
        window->resize(360, 640);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(360, 640); }));
        auto& s = screen();
        s.title->PanelTitle->setVisible(true);
        s.login->PanelLogin->setVisible(true);
        settle();
        QQuickItem* login = findItem("BtLogin");
        ASSERT_NE(login, nullptr);
        login->forceActiveFocus(Qt::TabFocusReason);
        clock.endFrame();
        settle();
        QDir().mkpath(screenshotFolder());
        EXPECT_TRUE(window->grabWindow().save(QDir(screenshotFolder()).filePath(theme + "-focus-sign-in.png")));

        s.login->PanelLogin->setVisible(false);
        s.home->PanelGroups->setVisible(true);
        s.home->PanelMenu->setVisible(true);
        settle();
        findItem("BtAjustes")->forceActiveFocus(Qt::TabFocusReason);
        clock.endFrame();
        settle();
        EXPECT_TRUE(window->grabWindow().save(QDir(screenshotFolder()).filePath(theme + "-focus-menu.png")));

        s.home->PanelMenu->setVisible(false);
        s.datePicker->PanelDatePicker->setVisible(true);
        settle();
        findItem("_monthDatePicker")->forceActiveFocus(Qt::TabFocusReason);
        clock.endFrame();
        settle();
        EXPECT_TRUE(window->grabWindow().save(QDir(screenshotFolder()).filePath(theme + "-focus-date-wheel.png")));
    }
}

} // namespace
