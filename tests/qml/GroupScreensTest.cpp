// The group screens' design: each view in each theme (screenshots to look at), long names that
// elide, nothing clipped on a small phone, and overlays that let no tap or key through.

#include "DesignFixture.h"

#include "common/Log.h"
#include "editor/ContactUI.h"
#include "platform/clock/Detached.h"
#include "platform/ui/View.h"
#include "screens/items/ChatUI.h"
#include "screens/items/ContactEmailUI.h"
#include "screens/items/ExclusionUI.h"
#include "screens/items/GroupUI.h"
#include "screens/items/MemberChoiceUI.h"
#include "screens/items/PairingUI.h"
#include "screens/views/DesignIcons.h"

#include <QDir>
#include <QImage>

#include <functional>

namespace {

using GroupType = Group::GroupType;
using quorrel::ui::ItemList;

// Keys one by one, as a person types (QTest types strings into widgets only).
void typeText(QWindow* window, const char* text)
{
    // Sends each byte as its own press and release to the window, which passes it to the item that
    // has focus, so a field must be focused first. It walks bytes up to the terminating zero, so
    // the text has to be plain ASCII: an accented letter would be split into two keys.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// Has to stay wider than its place on a 360-pixel phone: the small-phone test looks for this exact
// text and expects it to be cut short.
const char* const kLongName = "Amigo invisible de la familia García-Fernández de Villanueva del Arzobispo";

// The item templates, as Manager makes them (without a backend: names come from a table).
void setTemplates(MainScreen& s)
{
    using quorrel::screens::ItemLook;
    // The factories capture the icons and looks by value, because the lists run them at later
    // instantiate() calls, when this function's locals are gone. That also means templates must be
    // set before a view below fills its lists.
    const auto icons = quorrel::screens::groupStateIcons();
    const ItemLook groupLook{s.groupList->ImageGroupCard, s.groupList->TextGroupCard};
    for (ItemList* list : {s.groupList->GridGroups, s.groupList->GridStoredGroups})
        list->setTemplate("group", [icons, groupLook] { return new GroupUI(icons, groupLook); });
    // The key here and the one given to instantiate() are matched as plain strings, so renaming
    // "pairing" means changing pairs() as well.
    const ItemLook pairLook{s.raffleResult->ImagePairCard, s.raffleResult->TextPairCard};
    s.raffleResult->_gridPairings->setTemplate("pairing", [pairLook] { return new PairingUI(pairLook); });
    // The participants' removal callback answers done(false) at once, so a removal asked for here
    // comes back as refused. RowRemovalTest puts its own template in place of this one to hold the
    // answer back.
    const ItemLook playerLook{s.players->ImagePlayerCard, s.players->TextPlayerCard};
    s.players->GridPlayers->setTemplate("participant", [playerLook] {
        return new ContactEmailUI(
            "ana", [](User, Group, std::function<void(bool)> done) { done(false); }, playerLook);
    });
    // The member choices use the same look as the exclusion rows, so a change to the exclusion
    // card sources reaches three lists: the exclusions, the givers and the receivers.
    const ItemLook exclusionLook{s.exclusions->ImageExclusionCard, s.exclusions->TextExclusionCard};
    s.exclusions->GridExclusions->setTemplate("exclusion", [exclusionLook] { return new ExclusionUI(exclusionLook); });
    for (ItemList* choices : {s.exclusions->GridGiverChoices, s.exclusions->GridReceiverChoices})
        choices->setTemplate("choice", [exclusionLook] { return new MemberChoiceUI(exclusionLook); });
    const ItemLook chatLook{s.groupScreen->ImageChatCard, s.groupScreen->TextChatCard};
    for (ItemList* slot : {s.groupScreen->GlobalSlot, s.groupScreen->VisibleSlot, s.groupScreen->InvisibleSlot})
        slot->setTemplate("chat", [chatLook] {
            // The name lookup is a coroutine giving the same name for any chat. Its lambda
            // captures nothing, so the coroutine can't refer to a closure that is already
            // destroyed; a capture added here would have to outlive the task.
            return new ChatUI(
                quorrel::screens::chatIcons(), "ana",
                [](Chat) -> QCoro::Task<std::string> { co_return "Carlos Martínez"; }, chatLook);
        });
}

Group group(const std::string& id, const std::string& name, GroupType state)
{
    // Members, dates, budget and the last "ana" are the same for each group; id, name and state
    // are what tell the rows apart.
    Group g(name, {"ana", "bea", "carlos"}, "20/12/2026", "24/12/2026", "25 €", "ana");
    g.IdGroup = id;
    g.State = state;
    return g;
}

void addGroup(ItemList& list, const Group& g, bool unread = false)
{
    // Relies on the list having its "group" template from setTemplates(), which makes GroupUI
    // items; the cast result is used directly.
    auto* item = qobject_cast<GroupUI*>(list.instantiate("group"));
    item->SetGroupUI(g);
    item->SetUnread(unread);
}

void home(MainScreen& s)
{
    // The title panel is hidden first so that the groups panel is what shows. OverlayTest calls
    // this after showing the title itself and depends on the panel going away again.
    s.title->PanelTitle->setVisible(false);
    s.home->PanelGroups->setVisible(true);
    addGroup(*s.groupList->GridGroups, group("a", "Amigos del barrio", GroupType::abierto));
    // Unread messages in two of them, one with a name too long for its row.
    addGroup(*s.groupList->GridGroups, group("b", kLongName, GroupType::cerrado), true);
    addGroup(*s.groupList->GridGroups, group("c", "Navidad en la oficina", GroupType::publicado), true);
    addGroup(*s.groupList->GridGroups, group("d", "Reyes 2027", GroupType::abierto));
    // Six more rows bring the list to ten. The id counts from 0 and the name from 1: i = 0 gives
    // id "e0" and "Grupo 1", i = 5 gives "e5" and "Grupo 6".
    for (int i = 0; i < 6; ++i)
        addGroup(*s.groupList->GridGroups,
                 group("e" + std::to_string(i), "Grupo " + std::to_string(i + 1), GroupType::abierto));
}

void homeMenu(MainScreen& s)
{
    // The rows are filled first so that the drop-down has real content beneath it.
    home(s);
    s.home->PanelMenu->setVisible(true);
}

void archived(MainScreen& s)
{
    // The open groups stay filled under the archive panel, so both lists hold items; the
    // GroupListsRebuilt case clears the two of them.
    home(s);
    s.groupList->PanelStoredGroups->setVisible(true);
    addGroup(*s.groupList->GridStoredGroups, group("x", "Navidad 2024", GroupType::archivado));
    addGroup(*s.groupList->GridStoredGroups, group("y", "Navidad 2025", GroupType::archivado), true);
}

void addChat(ItemList& slot, const Chat& chat, int unread = 0)
{
    auto* item = qobject_cast<ChatUI*>(slot.instantiate("chat"));
    item->SetUnread(unread);
    // SetUI returns a task, which runs detached from this call, so the title may not be there on
    // return and callers have to settle before looking. A failing task is added as a test failure
    // and doesn't stop the test.
    quorrel::clock::startDetached(item->SetUI(chat), "SetUI", [] { ADD_FAILURE() << "SetUI failed"; });
}

// The state picks the icon, while `drawn` picks the layout; nothing derives one from the other, so
// callers must pass a pair that fits. With cerrado and true, the real draw date shows, the
// invitation codes are hidden and there are three chats. With abierto and false, the codes show
// and the global chat is the one filled.
void groupScreen(MainScreen& s, GroupType state, bool drawn)
{
    s.title->PanelTitle->setVisible(false);
    auto& v = *s.groupScreen;
    v.PanelChats->setVisible(true);
    v.TextGroupName->setText("Navidad en familia");
    v.TextGroupDrawDate->setText("20/12/2026");
    v.TextGroupGiftDate->setText("24/12/2026");
    v.TextGroupRealDrawDate->setText(drawn ? "20/12/2026 21:14:03" : "");
    v.TextGroupRealDrawDate->setVisible(drawn);
    v.TextLabelRealDrawDate->setVisible(drawn);
    v.TextGroupPresupuesto->setText("25 €");
    v.TextGroupCode->setText("-OHk3fZx9QmT2bLw7aYr");
    v.TextGroupShortCode->setText("K7QM-3XPA");
    // The list names the base type because texts and buttons stand in it together, and a braced
    // list in a range loop can't deduce one common type from different pointers.
    for (auto* invitation : std::initializer_list<quorrel::ui::Element*>{v.TextLabelGroupCode, v.TextGroupShortCode,
                                                                         v.TextLabelGroupLongCode, v.TextGroupCode,
                                                                         v.BtCopyGroupCode, v.BtShareGroupCode})
        invitation->setVisible(!drawn);
    v.ImageGroupState->setPicture(quorrel::screens::groupStateIcons().forState(static_cast<int>(state)));
    addChat(*v.GlobalSlot, Chat("c1", "g", {{"ana", true}, {"bea", true}, {"carlos", true}}), 3);
    if (drawn) {
        v.VisibleSlot->setVisible(true);
        v.InvisibleSlot->setVisible(true);
        v.TextMyReceiver->setText("Te toca regalar a Carlos");
        v.TextMyReceiver->setVisible(true);
        // The three chats carry 3, 120 and 0 unread messages, so one picture shows a single digit,
        // a number of three digits and a chat with nothing unread.
        addChat(*v.VisibleSlot, Chat("c2", "g", {{"bea", false}, {"ana", true}}, "Personal"), 120);
        addChat(*v.InvisibleSlot, Chat("c3", "g", {{"ana", false}, {"carlos", true}}, "Personal"));
    }
}

void groupOpen(MainScreen& s)
{
    // The result text and the previous edition are added on top of the shared layout, so they
    // belong to this view and not to the menu view, which also shows an open group.
    groupScreen(s, GroupType::abierto, false);
    s.groupScreen->_raffleResultText->setText("El grupo debe tener más de 2 personas");
    s.groupScreen->TextPreviousEdition->setText("Edición anterior: Navidad en familia 2025");
    s.groupScreen->TextPreviousEdition->setVisible(true);
}

void groupDrawn(MainScreen& s) { groupScreen(s, GroupType::cerrado, true); }

void groupMenu(MainScreen& s)
{
    groupScreen(s, GroupType::abierto, false);
    auto& m = *s.menuGroup;
    m.PanelMenuGroup->setVisible(true);
    // Hiding the entries first makes the result independent of what the design shows at load: of
    // those that entries() returns, the six named next are the ones left showing.
    for (quorrel::ui::Button* entry : m.entries())
        entry->setVisible(false);
    for (quorrel::ui::Button* entry :
         {m.BtShowPlayers, m.BtExclusions, m.BtShareLink, m.BtRaffle, m.BtEditGroup, m.BtLeaveGroup})
        entry->setVisible(true);
}

void pairs(MainScreen& s)
{
    groupDrawn(s);
    s.raffleResult->_panelRaffleResult->setVisible(true);
    // The pairs form one ring, each receiver being the next giver: Ana, Bea, Carlos, the long
    // name, Dani and back to Ana. The long name therefore stands once as receiver, in the third
    // row, and once as giver, in the fourth.
    const std::pair<const char*, const char*> names[] = {{"Ana", "Bea"},
                                                         {"Bea", "Carlos Martínez"},
                                                         {"Carlos Martínez", kLongName},
                                                         {kLongName, "Dani"},
                                                         {"Dani", "Ana"}};
    for (const auto& [giver, receiver] : names)
        qobject_cast<PairingUI*>(s.raffleResult->_gridPairings->instantiate("pairing"))->SetPairing(giver, receiver);
}

void pairsArchived(MainScreen& s)
{
    // Differs from the plain pairs view by the repeat button alone; the group beneath is still
    // shown as cerrado.
    pairs(s);
    s.raffleResult->BtRepeatFromResult->setVisible(true);
}

// The exclusions of an open group; `admin` adds the form and the remove buttons.
void exclusions(MainScreen& s, bool admin)
{
    groupScreen(s, GroupType::abierto, false);
    auto& v = *s.exclusions;
    v.PanelExclusions->setVisible(true);
    // Both results are spelled as the same std::function type. The administrator's rows get a
    // callable that does nothing, the reader's an empty function, and that difference is all
    // SetExclusion is told about who is looking.
    const auto removable = [admin] {
        return admin ? std::function<void(const std::vector<std::string>&)>([](const std::vector<std::string>&) {})
                     : std::function<void(const std::vector<std::string>&)>();
    };
    const char* const lines[] = {"Ana y Luis no se regalan entre sí", "Carlos Martínez no regala a Bea",
                                 "Bea y Amigo invisible de la familia García-Fernández de Villanueva del Arzobispo "
                                 "no se regalan entre sí"};
    // Each row gets the same key "k", which does no harm because the administrator's callback
    // ignores the keys it receives.
    for (const char* line : lines)
        qobject_cast<ExclusionUI*>(v.GridExclusions->instantiate("exclusion"))
            ->SetExclusion(quorrel::ui::Wording::plain(line), {"k"}, removable());
    // The reader's view ends here, so the add form isn't shown by this function and both choice
    // lists stay without items.
    if (!admin) {
        v.TextExclusionsInfo->setText("Solo el administrador del grupo puede cambiar las exclusiones");
        return;
    }
    v.PanelAddExclusion->setVisible(true);
    const char* const names[] = {"Ana", "Luis", "Bea", "Carlos Martínez", kLongName};
    // Both lists offer the same five members, with the name doubling as the member's id.
    for (ItemList* choices : {v.GridGiverChoices, v.GridReceiverChoices})
        for (const char* name : names) {
            auto* choice = qobject_cast<MemberChoiceUI*>(choices->instantiate("choice"));
            choice->SetMember(name, name, [](const std::string&) {});
            // One name is chosen in each list: "Bea" among the givers, "Carlos Martínez" among the
            // receivers. The left side is made a std::string so that the texts are compared and
            // not their addresses.
            choice->SetChosen(std::string(name) == (choices == v.GridGiverChoices ? "Bea" : "Carlos Martínez"));
        }
    v.ToggleOneWay->setIsOn(true);
    // Written by hand, so it must be kept in step with the two chosen names and the one-way toggle
    // above.
    v.TextExclusionPreview->setText("Bea no regala a Carlos Martínez");
}

void join(MainScreen& s)
{
    // The join panel is laid over a filled home page, so the picture shows it with group rows
    // beneath.
    home(s);
    s.joinGroup->PanelJoinGroup->setVisible(true);
    s.joinGroup->IFCodeJoinGroup->setText("-OkX3pQz81bVc_9Lm2Rt");
}

void players(MainScreen& s)
{
    groupDrawn(s);
    auto& v = *s.players;
    v.PanelPlayers->setVisible(true);
    v.PlayerTitle->setText("Navidad en familia - Participantes");
    // The rows are given an open group although the screen beneath shows a drawn one.
    // DeleteSecondMember() uses these rows and needs a delete cross to be visible in them.
    Group g = group("g", "Navidad en familia", GroupType::abierto);
    const std::pair<const char*, const char*> people[] = {
        {"Ana", "ana@ejemplo.es"},
        {"Bea", "bea.lopez@ejemplo.es"},
        {"Carlos Martínez", "carlos.martinez.de.la.fuente.y.gomez@correo-muy-largo.es"},
        {kLongName, "dani@ejemplo.es"}};
    int n = 0;
    for (const auto& [name, email] : people) {
        // The counter goes up inside the condition, before either branch is evaluated: the first
        // person gets "ana" with n now 1, the second "u2", then "u3" and "u4". "ana" is also the
        // id the participant template is made with, so the first row is the viewer's own.
        const std::string id = n++ == 0 ? "ana" : "u" + std::to_string(n);
        qobject_cast<ContactEmailUI*>(v.GridPlayers->instantiate("participant"))
            ->SetContact(User(id, name, email), g, true, false);
    }
}

// `show` fills a freshly loaded screen whose templates are already set. `name` goes into the
// screenshot file names and the failure trace, so two views with the same name would share their
// files.
struct View {
    const char* name;
    std::function<void(MainScreen&)> show;
};

// Both the theme test and the small-phone test walk this table, so a view added here is checked by
// each. Order doesn't matter, since the design is loaded again before each view.
const View views[] = {
    {"groups", home},
    {"groups-menu", homeMenu},
    {"groups-archived", archived},
    {"group-open", groupOpen},
    {"group-drawn", groupDrawn},
    {"group-menu", groupMenu},
    {"group-pairs", pairs},
    {"group-join", join},
    {"group-players", players},
    {"group-pairs-archived", pairsArchived},
    {"group-exclusions", [](MainScreen& s) { exclusions(s, true); }},
    {"group-exclusions-reader", [](MainScreen& s) { exclusions(s, false); }},
};

class GroupScreensFixture : public DesignFixture {
protected:
    void show(const View& view, const QString& theme = quorrel::presentation::kDefaultTheme)
    {
        // The order is fixed: load the design, set the templates on its screen, then let the view
        // instantiate items from them. screen() is asked for after load() and no reference is kept
        // from one view to the next.
        load(theme);
        setTemplates(screen());
        view.show(screen());
        // The chat titles arrive one routine step later.
        for (int i = 0; i < 5; ++i)
            settle();
    }
    QPoint centreOf(QQuickItem* item) const
    {
        // Mouse events are sent in window coordinates, so the item's local centre is mapped to the
        // scene. An unscaled item of 100 by 40 at (20, 300) gives (70, 320). The item must not be
        // null.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
};

class GroupScreensInTheme : public GroupScreensFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(GroupScreensInTheme, RendersEveryView)
{
    const QString theme = GetParam();
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        // Loads the design anew for each view, so panels and rows of the previous view can't show
        // up in this one's picture.
        show(view, theme);
        const QImage image = shoot(QStringLiteral("%1-%2.png").arg(theme, view.name));
        // The window is 400 by 800 in logical units, while the picture is in device pixels: at a
        // ratio of 2 it must be 800 by 1600.
        EXPECT_EQ(image.size(), QSize(400, 800) * window->devicePixelRatio());
        shootEverySize(QStringLiteral("%1-%2").arg(theme, view.name));
    }
}

// One test per theme, each going through the whole table of views; the theme name is also the
// start of the screenshot names, as in "dark-groups.png".
INSTANTIATE_TEST_SUITE_P(Themes, GroupScreensInTheme, ::testing::Values("christmas", "light", "dark"));

// Every shown item of the group views (elements and list rows) lies inside a small phone's screen,
// and texts too long for their place elide instead of running out.
TEST_F(GroupScreensFixture, SmallPhoneKeepsEverythingInsideAndLongNamesElide)
{
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        // These are the steps of show(), written out because the resize has to come between
        // loading the design and filling it.
        load();
        window->resize(360, 640);
        // A resize reaches the scene through events, so the test waits for the content item to
        // take the new size. Measuring earlier would check the layout of the old size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(360, 640); }));
        setTemplates(screen());
        view.show(screen());
        for (int i = 0; i < 5; ++i)
            settle();
        shoot(QStringLiteral("small-%1.png").arg(view.name));
        // Edges count as inside: an item from 0 to 360 passes, while one starting at 350 with a
        // width of 20 ends at 370 and fails.
        const QRectF inside(QPointF(0, 0), window->size());
        // Rows of a scrolling list show through the list, which is itself checked.
        std::function<void(QQuickItem*, bool)> visit = [&](QQuickItem* item, bool inScroller) {
            // Skips the whole subtree, since the children of a hidden item are not shown either.
            if (!item->isVisible())
                return;
            const QRectF bounds = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // Unnamed items are passed over because a failure couldn't say which one it was, and
            // items without width have nothing to show.
            if (!inScroller && !item->objectName().isEmpty() && item->width() > 0) {
                EXPECT_TRUE(inside.contains(bounds)) << item->objectName().toStdString();
            }
            const QString name = item->objectName();
            if (name == "_textName" || name == "_playerSecretText" || name == "_playerVisibleText"
                || name == "PlayerTitle") {
                // This check stands outside the scroller condition, so it also covers rows within
                // lists. A short name such as "Ana" isn't required to be truncated; a text that
                // contains the long one is.
                if (item->property("text").toString().contains(kLongName)) {
                    EXPECT_TRUE(item->property("truncated").toBool()) << "a long name elides: " << name.toStdString();
                }
            }
            // Once an ancestor clips, the flag stays true for everything below it. The clipping
            // item itself was measured with its parent's flag, so a list must fit the screen while
            // its rows may run past it.
            for (QQuickItem* child : item->childItems())
                visit(child, inScroller || item->clip());
        };
        visit(window->contentItem(), false);
    }
}

// What lies beneath an overlay: the sign-in sheet with its fields and buttons, and the home view's
// group rows. Each overlay shown over them must let no tap and no key through.
struct Overlay {
    // Becomes the test's name without its hyphens and also selects the panel to tap for the
    // drop-downs, so renaming "group-menu" means changing the comparison in the test too.
    const char* name;
    std::function<void(MainScreen&)> show;
    bool fullScreen; // covers the whole window (else a drop-down over part of it)
};

// An entry shows its panel directly, without the button that normally opens it. The last flag also
// decides what lies beneath: the sign-in sheet for true, the home rows for false.
const Overlay overlays[] = {
    {"confirmation",
     [](MainScreen& s) {
         s.confirmation->TextAction->setText("Archivar el grupo: Navidad");
         s.confirmation->PanelConfirmation->setVisible(true);
     },
     true},
    {"display-name",
     [](MainScreen& s) {
         s.profile->PanelDisplayName->setVisible(true);
         s.profile->PanelInfoDisplayName->setVisible(false);
         s.profile->PanelChangeDisplayName->setVisible(true);
         s.profile->BtBackDisplayName->setVisible(false);
     },
     true},
    {"join", [](MainScreen& s) { s.joinGroup->PanelJoinGroup->setVisible(true); }, true},
    {"participants", [](MainScreen& s) { s.players->PanelPlayers->setVisible(true); }, true},
    {"pairs", [](MainScreen& s) { s.raffleResult->_panelRaffleResult->setVisible(true); }, true},
    {"archived", [](MainScreen& s) { s.groupList->PanelStoredGroups->setVisible(true); }, true},
    {"group-screen", [](MainScreen& s) { s.groupScreen->PanelChats->setVisible(true); }, true},
    {"group-menu", [](MainScreen& s) { s.menuGroup->PanelMenuGroup->setVisible(true); }, false},
    {"main-menu", [](MainScreen& s) { s.home->PanelMenu->setVisible(true); }, false},
};

class OverlayTest : public GroupScreensFixture, public ::testing::WithParamInterface<Overlay> {};

TEST_P(OverlayTest, TakesEveryTapAndKeyOverItsArea)
{
    const Overlay& overlay = GetParam();
    load();
    setTemplates(screen());
    auto& s = screen();
    // Beneath: the sign-in sheet (fields and buttons) and, for the drop-downs, group rows.
    s.title->PanelTitle->setVisible(true);
    s.login->PanelLogin->setVisible(true);
    if (!overlay.fullScreen) {
        // home() hides the title again, and with the sign-in sheet hidden as well the group rows
        // are what lies around and beneath the drop-down.
        home(s);
        s.login->PanelLogin->setVisible(false);
    }
    settle();
    int pressedBeneath = 0;
    for (quorrel::ui::Button* button :
         {s.login->BtLogin, s.login->BtLoginGoogle, s.login->BtLinkToRegister, s.home->BtMenu})
        button->addListener([&] { ++pressedBeneath; });
    // Has rows to go through for the drop-downs alone; for a full-screen overlay home() wasn't
    // called and the count is 0. Rows and buttons share one counter, since a single press of any
    // of them is a failure.
    for (int row = 0; row < s.groupList->GridGroups->count(); ++row)
        s.groupList->GridGroups->itemAt<GroupUI>(row)->ClickGroupAction = [&](const Group&) { ++pressedBeneath; };
    if (overlay.fullScreen) {
        // Typing before the overlay appears proves that the field works and leaves the focus in
        // it. Without this, a text that stays unchanged at the end could simply mean that keys
        // didn't arrive at all.
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(findItem("EmailText")));
        typeText(window, "ana");
        ASSERT_EQ(s.login->EmailText->text(), "ana") << "the field beneath takes keys before the overlay";
    }

    overlay.show(s);
    settle();

    // Taps: where the buttons and rows beneath are, and over the overlay's empty parts.
    std::vector<QPoint> taps;
    if (overlay.fullScreen) {
        // The positions are worked out with the overlay already showing, but from the items
        // beneath it, so each tap lands right over something that would react.
        for (const char* name : {"BtLogin", "BtLoginGoogle", "BtLinkToRegister", "EmailText", "PasswordText"})
            taps.push_back(centreOf(findItem(name)));
        taps.push_back(QPoint(window->width() / 2, window->height() - 6));
    } else {
        // The name is compared as a std::string, because comparing two character pointers would
        // compare addresses.
        QQuickItem* panel = findItem(overlay.name == std::string("group-menu") ? "PanelMenuGroup" : "PanelMenu");
        ASSERT_NE(panel, nullptr);
        // The drop-down's inner margin, off its entries.
        taps.push_back(panel->mapToScene(QPointF(panel->width() / 2, panel->height() - 2)).toPoint());
        taps.push_back(panel->mapToScene(QPointF(2, panel->height() / 2)).toPoint());
    }
    // A double click reaches items as an event of its own kind, so an overlay that stops single
    // clicks could still let it through; each place gets both.
    for (const QPoint& at : taps) {
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    }
    // Tab and Backtab could move the focus to a field beneath, so a letter follows each of them to
    // show up there. Return would then press a button that had received the focus.
    typeText(window, "xyz");
    QTest::keyClick(window, Qt::Key_Tab);
    typeText(window, "q");
    QTest::keyClick(window, Qt::Key_Backtab);
    typeText(window, "w");
    QTest::keyClick(window, Qt::Key_Return);
    settle();

    EXPECT_EQ(pressedBeneath, 0);
    // "ana" was typed before a full-screen overlay and must be all there is; for a drop-down
    // nothing was typed, so the field must still be empty. Keys may well end up in the overlay's
    // own fields, which aren't checked here.
    EXPECT_EQ(s.login->EmailText->text(), overlay.fullScreen ? QString("ana") : QString());
    EXPECT_EQ(s.login->PasswordText->text(), QString());
}

INSTANTIATE_TEST_SUITE_P(Overlays, OverlayTest, ::testing::ValuesIn(overlays),
                         [](const ::testing::TestParamInfo<Overlay>& info) {
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so "display-name" becomes "displayname". Names must stay distinct
                             // once the hyphens are gone.
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

// The join panel's own field takes the code, and its buttons work through the overlay.
TEST_F(GroupScreensFixture, TheJoinPanelTakesItsOwnCode)
{
    // No templates are set, as this test fills no list.
    load();
    auto& s = screen();
    s.title->PanelTitle->setVisible(false);
    s.home->PanelGroups->setVisible(true);
    s.joinGroup->PanelJoinGroup->setVisible(true);
    settle();
    int joins = 0;
    s.joinGroup->BtRealJoinGroup->addListener([&] { ++joins; });
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(findItem("IFCodeJoinGroup")));
    // The code mixes a dash, a digit and an underscore, and must arrive in the field exactly as
    // typed.
    typeText(window, "-Ok3_x");
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(findItem("BtRealJoinGroup")));
    EXPECT_EQ(s.joinGroup->IFCodeJoinGroup->text(), "-Ok3_x");
    // Exactly one: a tap handled twice would fail here just like one that is lost.
    EXPECT_EQ(joins, 1);
}

} // namespace

// Closing an overlay by its back button presses nothing of the page beneath, though the page's own
// back button sits at the same place.
// The pairs panel opens from the group menu and leaves it open beneath: the pairs cover the menu,
// and a tap on them reaches no menu entry.
TEST_F(GroupScreensFixture, ThePairsPanelLiesOverTheGroupMenuThatOpenedIt)
{
    load();
    setTemplates(screen());
    auto& s = screen();
    groupDrawn(s);
    int menuTaps = 0;
    for (quorrel::ui::Button* entry : {s.menuGroup->BtShowPlayers, s.menuGroup->BtRaffleResult})
        entry->addListener([&] { ++menuTaps; });
    s.menuGroup->PanelMenuGroup->setVisible(true);
    settle();
    QQuickItem* entry = findItem("BtShowPlayers");
    ASSERT_NE(entry, nullptr);
    // The place is taken while the menu is still uncovered, so the later tap lands where the entry
    // was seen.
    const QPoint where = centreOf(entry);
    s.raffleResult->_panelRaffleResult->setVisible(true);
    settle();
    QTest::mouseClick(window, Qt::LeftButton, {}, where);
    settle();
    EXPECT_EQ(menuTaps, 0);
    // Painted later means drawn over: the page holding the pairs comes after the menu's.
    const auto page = [&](QQuickItem* item) {
        // Climbs to the ancestor directly under the content item and returns its place among the
        // siblings, which are painted in that order when their z values are equal. A null item
        // gives -1, so a missing pairs panel fails the comparison below.
        while (item && item->parentItem() != window->contentItem())
            item = item->parentItem();
        return window->contentItem()->childItems().indexOf(item);
    };
    EXPECT_LT(page(entry), page(findItem("_panelRaffleResult")));
}

TEST_F(GroupScreensFixture, ABackButtonOverAnotherPressesOnlyItsOwn)
{
    load();
    setTemplates(screen());
    auto& s = screen();
    groupDrawn(s);
    int groupBacks = 0;
    int playersBacks = 0;
    // The group page and its back button stay shown beneath the participants, so both buttons
    // could answer the same tap and each needs its own counter.
    s.groupScreen->BtBackGroup->addListener([&] { ++groupBacks; });
    s.players->BtBackPlayers->addListener([&] {
        ++playersBacks;
        // Hides the panel while the tap is still being handled, which uncovers the group's back
        // button at that very moment. Its counter stays 0 if the rest of the tap isn't passed on
        // to it.
        s.players->PanelPlayers->setVisible(false);
    });
    s.players->PanelPlayers->setVisible(true);
    settle();
    QQuickItem* back = findItem("BtBackPlayers");
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(back));
    settle();
    EXPECT_EQ(playersBacks, 1);
    EXPECT_EQ(groupBacks, 0);
}

namespace {

// The rows of the group screens' lists outlive their items a moment: a removed or cleared item is
// deleted before the list view drops its row. Each case fills a list in the design, takes items
// away as the screens do, lets the deletions run before the view's next frame, and looks for any
// QML warning (the design writes them as "QML: " lines).
class RowRemovalTest;

// `fill` runs before the log is captured and `remove` after. `remove` gets the whole test, not
// just the screen, because one case has to click in the window and wait for an answer.
struct Removal {
    const char* name;
    std::function<void(MainScreen&)> fill;
    std::function<void(RowRemovalTest&)> remove;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter; without it the
// report would show the struct's raw bytes.
void PrintTo(const Removal& removal, std::ostream* out) { *out << removal.name; }

// The group editor's contact step with a few contacts, the first one picked.
void editorContacts(MainScreen& s)
{
    s.title->PanelTitle->setVisible(false);
    auto& v = *s.newGroup;
    v.PanelNewGroup->setVisible(true);
    v.PanelStep1->setVisible(false);
    v.PanelStep2->setVisible(true);
    // setTemplates() doesn't cover the editor, so its contact template is set here, before the
    // first instantiate().
    v.GridContacts->setTemplate("contact", [] { return new ContactUI(); });
    int n = 0;
    for (const char* name : {"Lucía Fernández", "Mateo", "Nuria"}) {
        Beans::AppContact contact;
        contact.Name = name;
        // The counter goes up on the next line, so phone number and id share a digit: the first
        // contact ends in 0 and is "u0", the third ends in 2 and is "u2".
        contact.PhoneNumber = "+3461122334" + std::to_string(n);
        contact.IdUser = "u" + std::to_string(n++);
        qobject_cast<ContactUI*>(v.GridContacts->instantiate("contact"))->SetData(contact, {}, {});
    }
    v.GridContacts->itemAt<ContactUI>(0)->ManageContact();
}

class RowRemovalTest : public GroupScreensFixture, public ::testing::WithParamInterface<Removal> {
public:
    using GroupScreensFixture::screen;
    // The administrator taps the delete cross of the second member; the list drops the member when
    // the backend's answer comes, here at once after the tap.
    void DeleteSecondMember()
    {
        // The list is emptied and given a template whose callback stores `done` instead of
        // answering. The template has to be in place before players() makes the rows, as existing
        // items keep the callback they were made with.
        auto& grid = *screen().players->GridPlayers;
        grid.clear();
        grid.setTemplate(
            "participant",
            [this,
             look = quorrel::screens::ItemLook{screen().players->ImagePlayerCard, screen().players->TextPlayerCard}] {
                return new ContactEmailUI(
                    "ana", [this](User, Group, std::function<void(bool)> done) { answer = std::move(done); }, look);
            });
        players(screen());
        std::vector<QQuickItem*> crosses;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
            // Hidden crosses are left out, so a row that may not be deleted adds nothing to the
            // list.
            if (at->objectName() == "_btDelete" && at->isVisible())
                crosses.push_back(at);
            for (QQuickItem* child : at->childItems())
                collect(child);
        };
        // The list view makes its rows at its next frame, which a busy machine draws late.
        const bool shown = QTest::qWaitFor([&] {
            // Each poll starts from an empty list; otherwise crosses would be collected twice, and
            // pointers from an earlier frame could outlive their items.
            crosses.clear();
            collect(window->contentItem());
            return !crosses.empty();
        });
        ASSERT_TRUE(shown) << "no delete cross shows";
        // Sorted by height on the screen, since the order of the child items needn't be the order
        // in which the rows appear.
        std::sort(crosses.begin(), crosses.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        const int before = grid.count();
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(crosses.front()));
        // Calling an empty std::function throws, so a click that asked for nothing stops here. An
        // ASSERT leaves this helper alone, and the calling test still goes on to its check of the
        // log.
        ASSERT_TRUE(answer) << "the cross asked for the removal";
        answer(true);
        // The item must be gone as soon as the answer returns: four participants become three with
        // no event handled in between. What the view does with the row afterwards is checked by
        // the test.
        EXPECT_EQ(grid.count(), before - 1);
    }

    // Kept in the fixture because the click stores it and the helper calls it later, after the
    // click has returned.
    std::function<void(bool)> answer; // the removal's outcome, once asked for
};

// The names are used unchanged as test names, so they must be distinct and made of letters, digits
// or underscores. ParticipantDeleted fills just the group screen, because DeleteSecondMember()
// lists the participants itself with its own template.
const Removal removals[] = {
    {"ParticipantDeleted", groupDrawn, [](RowRemovalTest& t) { t.DeleteSecondMember(); }},
    {"ParticipantsListedAgain", players, [](RowRemovalTest& t) { t.screen().players->GridPlayers->clear(); }},
    {"GroupLeft", home, [](RowRemovalTest& t) { t.screen().groupList->GridGroups->remove(2); }},
    {"GroupListsRebuilt", archived,
     [](RowRemovalTest& t) {
         t.screen().groupList->GridGroups->clear();
         t.screen().groupList->GridStoredGroups->clear();
     }},
    {"ChatsOfAnotherGroup", groupDrawn,
     [](RowRemovalTest& t) {
         auto& v = *t.screen().groupScreen;
         for (ItemList* slot : {v.GlobalSlot, v.VisibleSlot, v.InvisibleSlot})
             slot->clear();
     }},
    {"PairsListedAgain", pairs, [](RowRemovalTest& t) { t.screen().raffleResult->_gridPairings->clear(); }},
    // Each search of the editor's contact step lists the contacts again.
    {"EditorContactsListedAgain", editorContacts,
     [](RowRemovalTest& t) { t.screen().newGroup->GridContacts->clear(); }},
    // Not done by the editor today, but the row's item goes first here as in the group lists.
    {"EditorContactRemoved", editorContacts, [](RowRemovalTest& t) { t.screen().newGroup->GridContacts->remove(1); }},
};

TEST_P(RowRemovalTest, LeavesNoQmlWarning)
{
    const Removal& removal = GetParam();
    load();
    setTemplates(screen());
    removal.fill(screen());
    for (int i = 0; i < 5; ++i)
        settle();
    // Drawing the window makes the list views create their rows; a row that didn't exist yet
    // couldn't complain about its lost item.
    window->grabWindow(); // every row drawn
    // Starts after the filling, so the check is limited to what is logged from the removal on.
    quorrel::log::Capture logs(true);
    removal.remove(*this);
    // The deletions run first, then the frame in which the views drop their rows.
    for (int i = 0; i < 3; ++i) {
        // Runs the pending deleteLater() calls of all objects right away, which puts the item's
        // end before the row's. The rounds are repeated because settling and drawing can queue
        // further deletions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        window->grabWindow();
    }
    // Other log lines are allowed; just those with the "QML: " prefix count, and the text is
    // printed to show which binding lost its item.
    for (const auto& line : logs.lines())
        EXPECT_FALSE(line.text.starts_with("QML: ")) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Lists, RowRemovalTest, ::testing::ValuesIn(removals),
                         [](const ::testing::TestParamInfo<Removal>& info) { return std::string(info.param.name); });

} // namespace
