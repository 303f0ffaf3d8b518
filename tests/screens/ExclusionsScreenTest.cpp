// The exclusions screen and the previous edition's line, through the screens against a real server.
#include "GroupsFixture.h"

#include "screens/exchange/ExclusionsController.h"
#include "screens/exchange/PreviousEditionLine.h"
#include "screens/items/ExclusionUI.h"
#include "screens/items/MemberChoiceUI.h"

#include <map>

namespace quorrel::test {
namespace {

using screens::ExclusionsController;

// Shown in the preview while the giver or the receiver is still to be chosen. Add also reads it as
// the sign that the form is empty again.
const QString kChoose = QStringLiteral("Elige quién no regala y a quién");

class ExclusionsScreenTest : public GroupsFixture {
protected:
    // The controllers were built on references to parts of a Person, so they are let go here,
    // before the base fixture is destroyed.
    ~ExclusionsScreenTest() override { controllers.clear(); }

    Person& WithScreen(const QString& name)
    {
        Person& person = SignedIn(name);
        controllers[&person] = std::make_unique<ExclusionsController>(ExclusionsController::Companions{
            person.screen, *person.manager, *person.backend, *person.messageController});
        return person;
    }

    // Opens the group's exclusions from its menu and waits for the stored list.
    void OpenExclusions(Person& person, const std::string& groupName)
    {
        // The fatal assertions below leave this helper, not the calling test, which goes on with
        // its next line.
        OpenGroup(person, groupName);
        person.screen.groupScreen->BtMenuGroup->click();
        ASSERT_TRUE(person.screen.menuGroup->BtExclusions->visible());
        person.screen.menuGroup->BtExclusions->click();
        ASSERT_TRUE(person.screen.exclusions->PanelExclusions->visible());
        // The wait looks for the end of the loading sentence because the text that follows
        // differs: Ana first gets the one for an empty list, Luis the one for a reader.
        waitFor([&] { return person.screen.exclusions->TextExclusionsInfo->text() != "Cargando exclusiones…"; },
                "the exclusions read");
    }

    // Reads the sentences from the rows on screen, top to bottom. A both-ways exclusion is one
    // line here although it is stored as two entries.
    static std::vector<QString> Lines(Person& person)
    {
        std::vector<QString> lines;
        auto& list = *person.screen.exclusions->GridExclusions;
        for (int row = 0; row < list.count(); ++row)
            lines.push_back(list.itemAt<ExclusionUI>(row)->findChild<ui::Text*>("_textExclusion")->text());
        return lines;
    }

    // Clicks the first choice that shows the name, so the members of a test group need different
    // names. A tap on a chosen name lets it go again. A missing name fails the test without
    // stopping it.
    static void Tap(ui::ItemList& choices, const QString& name)
    {
        for (int row = 0; row < choices.count(); ++row) {
            auto* choice = choices.itemAt<MemberChoiceUI>(row);
            if (choice->findChild<ui::Text*>("_textName")->text() == name) {
                choice->findChild<ui::Button*>("_button")->click();
                return;
            }
        }
        ADD_FAILURE() << "no choice " << name.toStdString();
    }

    // Picks who does not give to whom, then taps "Añadir exclusión".
    void Add(Person& admin, const QString& giver, const QString& receiver, bool oneWay)
    {
        auto& view = *admin.screen.exclusions;
        // Both sides must start unchosen, as a tap on a chosen name would release it and leave the
        // button off.
        Tap(*view.GridGiverChoices, giver);
        Tap(*view.GridReceiverChoices, receiver);
        view.ToggleOneWay->setIsOn(oneWay);
        ASSERT_TRUE(view.BtAddExclusion->interactable());
        view.BtAddExclusion->click();
        // Either sign ends the wait and neither tells success from refusal, so the caller checks
        // the notice or the list afterwards.
        waitFor([&] { return view.BtAddExclusion->interactable() || view.TextExclusionPreview->text() == kChoose; },
                "the addition's outcome");
    }

    std::map<Person*, std::unique_ptr<ExclusionsController>> controllers;
};

TEST_F(ExclusionsScreenTest, TheAdministratorAddsAndRemovesMembersOnlyRead)
{
    Person& ana = WithScreen("Ana");
    Person& luis = WithScreen("Luis");
    Person& carla = WithScreen("Carla");
    Person& dani = WithScreen("Dani");
    const Group group = MakeGroup(ana, "Navidad", {&luis, &carla, &dani});

    OpenExclusions(ana, "Navidad");
    auto& view = *ana.screen.exclusions;
    EXPECT_EQ(view.TextExclusionsInfo->text(), "No hay exclusiones: cualquiera puede regalar a cualquiera");
    ASSERT_TRUE(view.PanelAddExclusion->visible());
    EXPECT_EQ(view.GridGiverChoices->count(), 4);
    EXPECT_EQ(view.TextExclusionPreview->text(), "Elige quién no regala y a quién");
    EXPECT_FALSE(view.BtAddExclusion->interactable());

    // The sentence follows the choice as it is made.
    Tap(*view.GridGiverChoices, "Ana");
    Tap(*view.GridReceiverChoices, "Luis");
    // The toggle starts off, which means both ways; turning it on rewrites the sentence for the
    // same pair.
    EXPECT_EQ(view.TextExclusionPreview->text(), "Ana y Luis no se regalan entre sí");
    view.ToggleOneWay->setIsOn(true);
    EXPECT_EQ(view.TextExclusionPreview->text(), "Ana no regala a Luis");
    Tap(*view.GridReceiverChoices, "Ana"); // the same person on both sides: the giver is let go
    EXPECT_EQ(view.TextExclusionPreview->text(), "Elige quién no regala y a quién");
    Tap(*view.GridReceiverChoices, "Ana"); // tapped again: not chosen any more
    EXPECT_FALSE(view.BtAddExclusion->interactable());

    // Passing false also turns off the toggle left on above.
    Add(ana, "Ana", "Luis", false);
    EXPECT_TRUE(ana.noticeShown("Exclusión añadida"));
    waitFor([&] { return Lines(ana).size() == 1; }, "the first line");
    Add(ana, "Carla", "Dani", true);
    waitFor([&] { return Lines(ana).size() == 2; }, "the second line");
    EXPECT_EQ(Lines(ana), (std::vector<QString>{"Ana y Luis no se regalan entre sí", "Carla no regala a Dani"}));
    EXPECT_EQ(view.TextExclusionsInfo->text(), "");

    // One that leaves no draw is refused at once, with the reason.
    Add(ana, "Carla", "Luis", true);
    waitFor([&] { return Lines(ana).size() == 3; }, "the third line");
    // Carla may no longer give to Dani or Luis, so Ana is her last possible receiver and this rule
    // would take her away. The third rule still left a draw: Carla to Ana, Ana to Dani, Dani to
    // Luis, Luis to Carla.
    Add(ana, "Carla", "Ana", true);
    waitFor([&] { return ana.noticeShown("No hay ningún sorteo posible con estas exclusiones"); }, "the refusal");
    EXPECT_EQ(Lines(ana).size(), 3u);

    // Luis reads the same list, with nothing to change.
    OpenExclusions(luis, "Navidad");
    waitFor([&] { return Lines(luis).size() == 3; }, "Luis's list");
    EXPECT_FALSE(luis.screen.exclusions->PanelAddExclusion->visible());
    EXPECT_EQ(luis.screen.exclusions->TextExclusionsInfo->text(),
              "Solo el administrador del grupo puede cambiar las exclusiones");
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(luis.screen.exclusions->GridExclusions->itemAt<ExclusionUI>(row)
                         ->findChild<ui::Button*>("_btDelete")
                         ->visible());

    // Removing the both-ways line takes both of its entries away.
    auto* first = view.GridExclusions->itemAt<ExclusionUI>(0);
    // Three lines stand for four entries: two for Ana and Luis, one for each of Carla's rules. Row
    // 0 is the both-ways line, as the order checked above shows.
    ASSERT_EQ(first->keys().size(), 2u);
    first->findChild<ui::Button*>("_btDelete")->click();
    waitFor([&] { return Lines(ana).size() == 2; }, "the line removed");
    // Read from the backend, not the screen: 4 entries less 2 leaves 2, and neither has Ana as
    // giver.
    const auto stored = QCoro::waitFor(ana.backend->GetExclusions(group.IdGroup));
    EXPECT_EQ(stored.exclusions.size(), 2u);
    for (const auto& each : stored.exclusions)
        EXPECT_NE(each.exclusion.Giver, ana.id);

    // After the draw nobody changes them, the administrator neither.
    Draw(ana, group.IdGroup);
    view.BtBackExclusions->click();
    EXPECT_FALSE(view.PanelExclusions->visible());
    ana.manager->ActiveUI();
    OpenGroup(ana, "Navidad");
    ana.screen.menuGroup->BtExclusions->click();
    // The two rows from before the draw can still be on screen, so the count alone could pass
    // before the new read has ended.
    waitFor([&] { return Lines(ana).size() == 2 && !view.TextExclusionsInfo->text().startsWith("Cargando"); },
            "the list after the draw");
    EXPECT_FALSE(view.PanelAddExclusion->visible());
}

TEST_F(ExclusionsScreenTest, AGroupThatRepeatsAnExchangeNamesItsPreviousEdition)
{
    Person& ana = WithScreen("Ana");
    Person& luis = WithScreen("Luis");
    screens::PreviousEditionLine line(ana.screen, *ana.manager, *ana.backend);
    const Group first = MakeGroup(ana, "Navidad 2026", {&luis});
    std::optional<std::string> created;
    // Created through the backend directly, since the last argument, the first group's id, names
    // the edition this one repeats.
    ana.backend->CreateGroup(
        Group("Navidad 2027", {ana.id}, "20/12/2027", "24/12/2027", "20 €", ana.id),
        [&](const std::string& id) { created = id; }, [](const auto& error) { ADD_FAILURE() << error.message; },
        first.IdGroup);
    waitFor([&] { return created.has_value(); }, "the second edition created");

    auto& text = *ana.screen.groupScreen->TextPreviousEdition;
    OpenGroup(ana, "Navidad 2027");
    waitFor([&] { return text.visible(); }, "the previous edition's line");
    EXPECT_EQ(text.text(), "Edición anterior: Navidad 2026");
    ana.manager->ActiveUI();
    OpenGroup(ana, "Navidad 2026");
    // The same text element serves both groups and was showing a moment ago, so this checks that a
    // group with no previous edition hides it.
    EXPECT_FALSE(text.visible());
}

} // namespace
} // namespace quorrel::test
