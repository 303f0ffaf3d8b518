// The group editor with people signed in against a real embedded server: validation, creating
// (once, however often Next is pressed), the code shared when the group arrives and only then,
// editing in place, a refused save, the contact step and the phone numbers it finds people by.
#include "GroupsFixture.h"

#include "editor/ContactUI.h"
#include "editor/GroupEditor.h"
#include "platform/clipboard/ClipboardExtension.h"
#include "screens/items/GroupUI.h"

#include <QCoroTask>
#include <QDate>

#include <map>

namespace quorrel::test {
namespace {

using editor::GroupEditor;
using editor::NewGroupController;

constexpr const char* kAppLink = "https://quorrel.example/descargas/quorrel.apk";

class GroupEditorTest : public GroupsFixture {
protected:
    // The editors work on the people's screens, managers and backends and on the fixture's clock,
    // so they are destroyed here, while the base fixture still holds all of those.
    ~GroupEditorTest() override { editors.clear(); }

    // Signed in, with the editor on the person's screen; the configured contacts are Bruno's and
    // Carla's numbers.
    Person& WithEditor(const QString& name)
    {
        Person& person = SignedIn(name);
        // The map is keyed by the person's address, so a Person must stay where it is for as long
        // as its editor is in use.
        editors[&person] = std::make_unique<GroupEditor>(
            GroupEditor::Companions{person.screen, *person.manager, *person.backend, clock, *person.messageController},
            std::vector<Beans::PhoneContact>{{"Bruno", "+34611111111"}, {"Carla", "+34622222222"}}, kAppLink);
        return person;
    }
    // at() throws for a person who came from SignedIn alone and so has no editor here.
    GroupEditor& editorOf(Person& person) { return *editors.at(&person); }

    // Writes straight into the fields of whichever mode is open and presses nothing. All four
    // values are QStrings, so a swapped draw and gift date would still compile: the order is name,
    // draw, gift, budget.
    static void Fill(Person& person, const QString& name, const QString& draw, const QString& gift,
                     const QString& budget)
    {
        auto& view = *person.screen.newGroup;
        view.TextNewGroupName->setText(name);
        view.IFDrawDate->setText(draw);
        view.IFGiftDate->setText(gift);
        view.IFPresupuesto->setText(budget);
    }
    // Through the profile panel, as the person would.
    void SavePhoneNumber(Person& person, const QString& typed)
    {
        person.manager->ShowProfile();
        person.screen.profile->InputFieldPhoneNumber->setText(typed);
        person.screen.profile->BtSavePhoneNumber->click();
        // The wait asks just for the presence of a number, so it proves the storing of a first
        // number; for somebody who already has one it would end at once.
        waitFor([&] { return person.backend->userApp.PhoneNumber.has_value(); }, "the phone number stored");
        person.manager->ActiveUI();
    }
    // Blocks until the record is read. `reader` is the person whose backend asks and `id` the user
    // asked for, so a test can look at Carla's record through Ana's connection and not through
    // Carla's own userApp.
    std::optional<User> StoredUser(Person& reader, const std::string& id)
    {
        return QCoro::waitFor(reader.backend->GetUser(id));
    }

    std::map<Person*, std::unique_ptr<GroupEditor>> editors;
};

TEST_F(GroupEditorTest, ValidationTable)
{
    Person& ana = WithEditor("Ana");
    auto& controller = editorOf(ana).controller();
    ana.screen.newGroup->BtNewGroup->click();
    struct Case {
        const char* what;
        QString name, draw, gift, budget;
        std::int32_t expected;
    };
    // Each refused row departs from an accepted one in a single respect, so the expected code can
    // be traced to one cause. In "gift a year before" the gift falls one day before the draw, yet
    // "31/12/2027" sorts after "01/01/2028" as text: the dates must be compared as dates. A gift
    // on the draw day itself is accepted.
    const Case cases[] = {
        {"real dates", "Oficina", "07/03/2027", "24/12/2027", "20 €", NewGroupController::kValid},
        {"a budget of letters", "Oficina", "07/03/2027", "24/12/2027", "veinte euros", NewGroupController::kValid},
        {"a name of blanks counts as filled", "   ", "07/03/2027", "24/12/2027", "20", NewGroupController::kValid},
        {"29 February of a leap year", "Oficina", "29/02/2028", "01/03/2028", "20", NewGroupController::kValid},
        {"empty name", "", "07/03/2027", "24/12/2027", "20", NewGroupController::kEmptyField},
        {"empty budget", "Oficina", "07/03/2027", "24/12/2027", "", NewGroupController::kEmptyField},
        {"31 February", "Oficina", "31/02/2027", "24/12/2027", "20", NewGroupController::kInvalidDate},
        {"month 13", "Oficina", "07/13/2027", "24/12/2027", "20", NewGroupController::kInvalidDate},
        {"one-digit day", "Oficina", "7/03/2027", "24/12/2027", "20", NewGroupController::kInvalidDate},
        {"two-digit year", "Oficina", "07/03/27", "24/12/2027", "20", NewGroupController::kInvalidDate},
        {"space before", "Oficina", " 07/03/2027", "24/12/2027", "20", NewGroupController::kInvalidDate},
        {"space inside", "Oficina", "07/03/2027", "24/ 12/2027", "20", NewGroupController::kInvalidDate},
        {"space after", "Oficina", "07/03/2027", "24/12/2027 ", "20", NewGroupController::kInvalidDate},
        {"line break after", "Oficina", "07/03/2027\n", "24/12/2027", "20", NewGroupController::kInvalidDate},
        {"line break before", "Oficina", "07/03/2027", "\n24/12/2027", "20", NewGroupController::kInvalidDate},
        {"gift before draw", "Oficina", "24/12/2027", "23/12/2027", "20", NewGroupController::kGiftBeforeDraw},
        {"gift a year before", "Oficina", "01/01/2028", "31/12/2027", "20", NewGroupController::kGiftBeforeDraw},
        {"gift on the draw day", "Oficina", "24/12/2027", "24/12/2027", "20", NewGroupController::kValid},
    };
    for (const Case& c : cases) {
        Fill(ana, c.name, c.draw, c.gift, c.budget);
        // Without clearing, the line logged for one bad date would still be there for the rows
        // after it, and the check that other results log nothing would fail.
        logs.clear();
        EXPECT_EQ(controller.CheckInputData(), c.expected) << c.what;
        // The log line belongs to kInvalidDate alone: an empty field or a gift before the draw is
        // reported by its code without it.
        EXPECT_EQ(logs.contains("CheckInputData:"), c.expected == NewGroupController::kInvalidDate) << c.what;
    }

    // Next shows the notices and sends nothing.
    Fill(ana, "", "07/03/2027", "24/12/2027", "20");
    ana.screen.newGroup->BtNextStep1->click();
    EXPECT_TRUE(ana.noticeShown("Tienes que rellenar todos los campos"));
    Fill(ana, "Oficina", "31/02/2027", "24/12/2027", "20");
    ana.screen.newGroup->BtNextStep1->click();
    EXPECT_TRUE(ana.noticeShown("El formato de fecha debe ser dd/mm/yyyy"));
    // Both dates lie far ahead, so this case is about their order and doesn't depend on the day
    // the test runs.
    Fill(ana, "Oficina", "24/12/2099", "23/12/2099", "20");
    ana.screen.newGroup->BtNextStep1->click();
    EXPECT_TRUE(ana.noticeShown("La entrega de regalos no puede ser antes del sorteo"));
    // Checked once after all three refused presses: the editor is still open on its first step and
    // no request was started.
    EXPECT_FALSE(ana.screen.newGroup->PanelStep2->visible());
    EXPECT_FALSE(controller.busy());
    EXPECT_TRUE(ana.screen.newGroup->PanelNewGroup->visible());
}

TEST_F(GroupEditorTest, APastDrawDateIsPointedOutButTaken)
{
    Person& ana = WithEditor("Ana");
    auto& controller = editorOf(ana).controller();
    EXPECT_FALSE(ana.screen.newGroup->PanelNewGroup->visible());
    ana.screen.home->BtEmptyNewGroup->click(); // the empty home view's way in
    EXPECT_TRUE(ana.screen.newGroup->PanelNewGroup->visible());
    Fill(ana, "Oficina", "01/12/2020", "24/12/2020", "20");
    // A past draw date changes the notice and not the result: CheckInputData still answers kValid,
    // so the caller goes on.
    EXPECT_EQ(controller.CheckInputData(), NewGroupController::kValid);
    EXPECT_TRUE(ana.noticeShown("Ojo: la fecha del sorteo ya ha pasado"));
    // Notices pile up in the list, so it is emptied before checking that the same notice is absent
    // for a date in 2099.
    ana.notices.clear();
    Fill(ana, "Oficina", "01/12/2099", "24/12/2099", "20");
    EXPECT_EQ(controller.CheckInputData(), NewGroupController::kValid);
    EXPECT_FALSE(ana.noticeShown("Ojo: la fecha del sorteo ya ha pasado"));
}

TEST_F(GroupEditorTest, DateFieldsOpenThePickerAndTakeItsDate)
{
    Person& ana = WithEditor("Ana");
    ana.screen.newGroup->BtNewGroup->click();
    auto& picker = *ana.screen.datePicker;
    ana.screen.newGroup->IFGiftDate->select();
    EXPECT_TRUE(picker.PanelDatePicker->visible());
    // A wheel position is (row + 0.5) / rows, the centre of an entry. Row 5 of 31 is day 6, row 0
    // of 12 is January and row 1 of 3 is next year, which gives "06/01/" and that year.
    picker._dayDatePicker->setPosition((5 + 0.5) / 31);
    picker._monthDatePicker->setPosition((0 + 0.5) / 12);
    picker._yearDatePicker->setPosition((1 + 0.5) / 3);
    picker._btConfirm->click();
    // The picker lists its years from the system date and not from the test clock, so the expected
    // year is taken from the same source.
    const QString year = QString::number(QDate::currentDate().year() + 1);
    EXPECT_EQ(ana.screen.newGroup->IFGiftDate->text(), "06/01/" + year);
    // The date goes to the field that opened the picker; the other date field must stay untouched.
    EXPECT_TRUE(ana.screen.newGroup->IFDrawDate->text().isEmpty());
    EXPECT_FALSE(picker.PanelDatePicker->visible());
}

TEST_F(GroupEditorTest, CreatesOnceAndSharesTheCodeWhenTheGroupArrives)
{
    Person& ana = WithEditor("Ana");
    auto& view = *ana.screen.newGroup;
    view.BtNewGroup->click();
    EXPECT_EQ(view.HeaderLabel->text(), "Crear grupo");
    EXPECT_FALSE(ana.screen.home->PanelGroups->visible());
    // A budget in words passes validation and, as the stored record shows further down, is kept as
    // the text that was typed.
    Fill(ana, "Navidad", "20/12/2027", "24/12/2027", "veinte euros");
    view.BtNextStep1->click();
    // Working: Next is off, says so and shows the progress; pressing it again sends nothing more.
    EXPECT_FALSE(view.BtNextStep1->interactable());
    EXPECT_EQ(view.BtNextStep1->label()->text(), "Creando grupo…");
    EXPECT_TRUE(view.BtNextStep1->busy());
    view.BtNextStep1->click();

    driveUntil([&] { return !view.PanelNewGroup->visible(); }, "the editor closed by the new group");
    EXPECT_FALSE(view.BtNextStep1->busy());
    // One item in the list is also the proof that the second press of Next created no second
    // group.
    ASSERT_EQ(ana.screen.groupList->GridGroups->count(), 1);
    auto* item = ana.screen.groupList->GridGroups->itemAt<GroupUI>(0);
    // The shared code is the group's id, so the clipboard can be compared with the id of the
    // listed item.
    EXPECT_EQ(Utils::ClipboardExtension::Text().toStdString(), item->GetIdGroup());
    EXPECT_TRUE(ana.noticeShown("Código del grupo copiado en el portapapeles"));
    EXPECT_TRUE(ana.screen.home->PanelGroups->visible());
    EXPECT_TRUE(logs.has("GROUP CREATED OK:" + item->GetIdGroup()));
    const auto stored = StoredGroup(ana, item->GetIdGroup());
    ASSERT_TRUE(stored);
    // No contact step was taken, so the creator is the sole member. The creator's own record is
    // checked as well, since it has to list the new group too.
    EXPECT_EQ(stored->Members, std::vector<std::string>{ana.id});
    EXPECT_EQ(stored->Presupuesto, "veinte euros");
    EXPECT_EQ(QCoro::waitFor(ana.backend->GetUser(ana.id))->Groups.size(), 1u);

    // A group joined later neither closes anything nor shares the old code again.
    Person& bruno = WithEditor("Bruno");
    const Group other = MakeGroup(bruno, "Familia");
    // The clipboard gets a foreign text and the profile panel is opened so that a wrong reaction
    // to the joined group would show: the code copied again, or the screen switched away.
    Utils::ClipboardExtension::CopyToClipboard("otra cosa");
    ana.manager->ShowProfile();
    // The notice is already in the list from the creation, so asking whether it was shown would
    // prove nothing. The number of times it appears must stay the same.
    const auto sharedBefore =
        std::count(ana.notices.begin(), ana.notices.end(), "Código del grupo copiado en el portapapeles");
    bool joined = false;
    ana.backend->JoinToGroup(
        other.IdGroup, [&](const std::string&) { joined = true; }, [](const std::string& e) { ADD_FAILURE() << e; });
    // The join's answer and the arrival of the group in the list are separate events, so the wait
    // covers both before checking that nothing else happened.
    driveUntil([&] { return joined && ana.screen.groupList->GridGroups->count() == 2; }, "the joined group listed");
    EXPECT_EQ(Utils::ClipboardExtension::Text(), "otra cosa");
    EXPECT_TRUE(ana.screen.profile->PanelDisplayName->visible());
    EXPECT_EQ(std::count(ana.notices.begin(), ana.notices.end(), "Código del grupo copiado en el portapapeles"),
              sharedBefore);
}

TEST_F(GroupEditorTest, EditUpdatesTheItemInPlaceAndCreateModeStartsEmptyAfterIt)
{
    Person& ana = WithEditor("Ana");
    MakeGroup(ana, "Amigos");
    const Group group = MakeGroup(ana, "Oficina", {}, "7/3/27"); // typed in any form once
    driveUntil([&] { return ana.screen.groupList->GridGroups->count() == 2; }, "both groups listed");
    OpenGroup(ana, "Oficina");
    ana.screen.menuGroup->BtEditGroup->click();
    auto& view = *ana.screen.newGroup;
    EXPECT_EQ(view.HeaderLabel->text(), "Editar grupo");
    EXPECT_EQ(view.TextNewGroupName->text(), "Oficina");
    // The field shows the stored text as it is, although CheckInputData would refuse "7/3/27" for
    // its one-digit day and month and its two-digit year. Fill replaces it before the save.
    EXPECT_EQ(view.IFDrawDate->text(), "7/3/27");
    EXPECT_EQ(view.IFPresupuesto->text(), "20 €");
    // The contact step belongs to creating a group; an edit changes the four texts and offers no
    // way to it.
    EXPECT_FALSE(view.BtGoToStep2->visible());

    Fill(ana, "Ana y compañía", "01/12/2027", "24/12/2027", "30 €");
    view.BtNextStep1->click();
    EXPECT_FALSE(view.BtNextStep1->interactable());
    driveUntil([&] { return !view.PanelNewGroup->visible(); }, "the editor closed by the save");
    EXPECT_TRUE(ana.noticeShown("Grupo actualizado correctamente"));
    // Closed to the home view, with the open group in hand as saved (it kept the old texts).
    EXPECT_TRUE(ana.screen.home->PanelGroups->visible());
    EXPECT_FALSE(ana.screen.groupScreen->PanelChats->visible());
    // The reference on the next lines points into this optional, so the test stops here if no
    // group is open.
    ASSERT_TRUE(ana.manager->GetCurrentGroup().has_value());
    const Group& open = *ana.manager->GetCurrentGroup();
    EXPECT_EQ(open.IdGroup, group.IdGroup);
    EXPECT_EQ(std::vector<std::string>({open.GroupName, open.DrawDate, open.GiftDate, open.Presupuesto}),
              std::vector<std::string>({"Ana y compañía", "01/12/2027", "24/12/2027", "30 €"}));
    // Same item, same place (it was second, it stays second), new texts.
    auto* item = ana.screen.groupList->GridGroups->itemAt<GroupUI>(1);
    // Row 1 is the second place, where the group stood before the edit. An item removed and added
    // again could land elsewhere or leave a duplicate behind.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetIdGroup(), group.IdGroup);
    EXPECT_EQ(item->GetGroupName(), "Ana y compañía");
    EXPECT_EQ(item->group().DrawDate, "01/12/2027");
    EXPECT_EQ(StoredGroup(ana, group.IdGroup)->GroupName, "Ana y compañía");

    // The same view serves both modes, so opening it to create must clear what the edit left: the
    // header, the four texts and the Next button that the save had switched off.
    ana.screen.newGroup->BtNewGroup->click();
    EXPECT_EQ(view.HeaderLabel->text(), "Crear grupo");
    for (auto* field : {view.TextNewGroupName, view.IFDrawDate, view.IFGiftDate, view.IFPresupuesto})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(view.BtNextStep1->interactable());
}

TEST_F(GroupEditorTest, AFailedSaveLeavesTheEditorOpenAndNextEnabled)
{
    Person& ana = WithEditor("Ana");
    const Group group = MakeGroup(ana, "Oficina");
    driveUntil([&] { return ana.screen.groupList->GridGroups->count() == 1; }, "the group listed");
    OpenGroup(ana, "Oficina");
    ana.screen.menuGroup->BtEditGroup->click();
    // The group goes away underneath (its last member leaves elsewhere).
    std::optional<bool> left;
    // Ana is the group's one member, so her leaving removes it. The call goes straight to the
    // backend, past the screen, and so leaves the editor open on a group that no longer exists.
    ana.backend->LeaveGroup(ana.backend->userApp, group, [&](bool result) { left = result; });
    waitFor([&] { return left.has_value(); }, "the group removed");

    ana.screen.newGroup->TextNewGroupName->setText("Otro nombre");
    ana.screen.newGroup->BtNextStep1->click();
    // The refusal comes from the server's side: the form itself is valid, so Next does send the
    // save.
    driveUntil([&] { return ana.noticeShown("No se ha podido guardar el grupo. Inténtalo de nuevo"); }, "the refusal");
    EXPECT_TRUE(ana.screen.newGroup->PanelNewGroup->visible());
    // Next was switched off for the save and must come back after a failure, or the person could
    // not try again with the texts still in the form.
    EXPECT_TRUE(ana.screen.newGroup->BtNextStep1->interactable());
    EXPECT_FALSE(ana.noticeShown("Grupo actualizado correctamente"));
}

TEST_F(GroupEditorTest, ContactStepAddsThePickedInPickingOrderAndTheCreatorLast)
{
    Person& ana = WithEditor("Ana");
    Person& bruno = WithEditor("Bruno");
    Person& carla = WithEditor("Carla");
    // The two numbers are typed in different forms, one with blanks and one with 00 in place of
    // the plus. Both must be stored as a plus and digits, since the lookup uses the configured
    // contacts' form, "+34611111111".
    SavePhoneNumber(bruno, "+34 611 11 11 11");
    SavePhoneNumber(carla, "0034622222222");
    EXPECT_EQ(bruno.backend->userApp.PhoneNumber, "+34611111111");
    EXPECT_EQ(StoredUser(ana, carla.id)->PhoneNumber, "+34622222222");

    auto& view = *ana.screen.newGroup;
    view.BtNewGroup->click();
    Fill(ana, "Cena", "20/12/2027", "24/12/2027", "15 €");
    // Drops the lines logged so far, so that the count of lookups below covers this step alone.
    logs.clear();
    view.BtGoToStep2->click();
    EXPECT_TRUE(view.PanelStep2->visible());
    EXPECT_FALSE(view.PanelStep1->visible());
    // In real time: the step gives up on its contacts after a bound measured on the test clock.
    waitFor([&] { return view.GridContacts->count() == 2; }, "both contacts listed");
    EXPECT_TRUE(logs.has("Número de contactos obtenidos:2"));
    // A number that answers at once is asked once.
    const auto lines = logs.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& line) { return line.text.starts_with("Intento GetUser:"); }),
              2);
    // The rows follow the order of the configured contacts, Bruno before Carla, which is what lets
    // the test address them by index.
    auto* first = view.GridContacts->itemAt<ContactUI>(0);
    auto* second = view.GridContacts->itemAt<ContactUI>(1);
    EXPECT_EQ(first->NameText->text(), "Bruno");
    EXPECT_EQ(second->PhoneNumberText->text(), "+34622222222");
    EXPECT_FALSE(first->IconSelected->visible());

    // Bruno is ticked, Carla is ticked, then Bruno is unticked, which leaves Carla alone. With the
    // creator put last, the stored members must be Carla and then Ana, in exactly that order.
    first->Button->click();
    second->Button->click();
    first->Button->click(); // unticked again
    EXPECT_FALSE(first->IconSelected->visible());
    EXPECT_TRUE(second->IconSelected->visible());
    view.BtNextStep2->click();
    driveUntil([&] { return !view.PanelNewGroup->visible(); }, "the group created");
    const std::string id = ana.screen.groupList->GridGroups->itemAt<GroupUI>(0)->GetIdGroup();
    EXPECT_EQ(StoredGroup(ana, id)->Members, (std::vector<std::string>{carla.id, ana.id}));

    // Carla's record was rewritten whole to add the group: her number is still there; and again
    // after she joins a group by its code.
    waitFor([&] { return StoredUser(ana, carla.id)->Groups.size() == 1; }, "the group in Carla's record");
    EXPECT_EQ(StoredUser(ana, carla.id)->PhoneNumber, "+34622222222");
    const Group other = MakeGroup(bruno, "Otra");
    bool joined = false;
    carla.backend->JoinToGroup(
        other.IdGroup, [&](const std::string&) { joined = true; }, [](const std::string& e) { ADD_FAILURE() << e; });
    // Two groups are expected in Carla's record by now: the one Ana created with her and Bruno's,
    // which she joins here. The phone number must survive this second rewrite too.
    waitFor([&] { return joined && StoredUser(ana, carla.id)->Groups.size() == 2; }, "Carla joined");
    EXPECT_EQ(StoredUser(ana, carla.id)->PhoneNumber, "+34622222222");
}

TEST_F(GroupEditorTest, BackFromStepTwoAndFromStepOne)
{
    Person& ana = WithEditor("Ana");
    auto& view = *ana.screen.newGroup;
    view.BtNewGroup->click();
    Fill(ana, "Cena", "20/12/2027", "24/12/2027", "15 €");
    view.BtGoToStep2->click();
    // One Back button has two meanings: from step 2 it returns to step 1 and keeps the editor
    // open, and from step 1 it closes the editor and brings the home view back.
    view.BtBack->click();
    EXPECT_TRUE(view.PanelStep1->visible());
    EXPECT_FALSE(view.PanelStep2->visible());
    view.BtBack->click();
    EXPECT_FALSE(view.PanelNewGroup->visible());
    EXPECT_TRUE(ana.screen.home->PanelGroups->visible());
}

TEST_F(GroupEditorTest, FinishingWhileTheContactsReloadWaitsForTheRows)
{
    Person& ana = WithEditor("Ana");
    Person& carla = WithEditor("Carla");
    SavePhoneNumber(carla, "+34622222222");
    auto& view = *ana.screen.newGroup;
    view.BtNewGroup->click();
    Fill(ana, "Cena", "20/12/2027", "24/12/2027", "15 €");
    view.BtGoToStep2->click();
    waitFor([&] { return view.GridContacts->count() == 1; }, "Carla listed");
    // This tick belongs to the first visit to the step. Going back and entering again reads the
    // contacts anew, and the tick must not outlive its row.
    view.GridContacts->itemAt<ContactUI>(0)->Button->click();
    view.BtBack->click();
    view.BtGoToStep2->click();
    // The rows are read again: finishing now would add Carla with no row ticked.
    EXPECT_FALSE(view.BtNextStep2->interactable());
    // A press while the rows are being read must do nothing. Had it created the group from the
    // earlier tick, Carla would be among the members checked at the end.
    view.BtNextStep2->click();
    waitFor([&] { return view.GridContacts->count() == 1; }, "Carla listed again");
    // The row that comes back is unticked, so what the person sees and what is sent agree: the
    // group is created with Ana alone.
    EXPECT_FALSE(view.GridContacts->itemAt<ContactUI>(0)->IconSelected->visible());
    EXPECT_TRUE(view.BtNextStep2->interactable());
    view.BtNextStep2->click();
    driveUntil([&] { return !view.PanelNewGroup->visible(); }, "the group created");
    const std::string id = ana.screen.groupList->GridGroups->itemAt<GroupUI>(0)->GetIdGroup();
    EXPECT_EQ(StoredGroup(ana, id)->Members, std::vector<std::string>{ana.id});
}

TEST_F(GroupEditorTest, ContactsThatCannotBeReadSaySoAfterABoundedTimeAndLeavingStopsTheLookups)
{
    Person& ana = SignedIn("Ana");
    // Every query of this backend fails: it never connected.
    backend::BackendSettings settings;
    settings.serverUrl = QUrl(QString::fromStdString(server.url()));
    settings.dataFolder = folder.filePath("offline").toStdString();
    FirebaseController offline(settings);
    // This editor replaces the one WithEditor would make, which would use Ana's working backend.
    // It is declared after the offline backend, so it is destroyed before the backend it queries.
    GroupEditor editor(GroupEditor::Companions{ana.screen, *ana.manager, offline, clock, *ana.messageController},
                       {{"Bruno", "+34611111111"}}, kAppLink);
    // The capture isn't cleared in this test, so the counts are running totals and the checks
    // compare one total with a later one.
    const auto attempts = [&] {
        const auto lines = logs.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const auto& line) { return line.text.starts_with("Intento GetUser:"); });
    };
    auto& view = *ana.screen.newGroup;
    view.BtNewGroup->click();
    Fill(ana, "Cena", "20/12/2027", "24/12/2027", "15 €");
    view.BtGoToStep2->click();
    EXPECT_FALSE(view.BtNextStep2->interactable());
    // The two steps close in on the limit from both sides: a tenth of a second before it the step
    // is still searching, and 0.2 later, a tenth past it, it has given up.
    clock.advance(NewGroupController::kContactsWaitSeconds - 0.1);
    EXPECT_EQ(view.TextContactsInfo->text(), "Buscando tus contactos…");
    clock.advance(0.2);
    EXPECT_EQ(view.TextContactsInfo->text(), "No se han podido leer tus contactos. Inténtalo más tarde.");
    EXPECT_TRUE(view.BtNextStep2->interactable()) << "the group can still be made without contacts";
    const auto afterGivingUp = attempts();
    // A minute on the test clock gives a retry still waiting in its pause the time to fire. The
    // total must not move.
    clock.advance(60);
    EXPECT_EQ(attempts(), afterGivingUp) << "the lookups stopped";

    // Leaving the step stops its lookups too; a new entry starts its own.
    view.BtBack->click();
    view.BtGoToStep2->click();
    const auto started = attempts();
    // Entering again asks at once, and with one configured contact that is exactly one attempt
    // more. Back then ends this lookup before its first retry.
    EXPECT_EQ(started, afterGivingUp + 1);
    view.BtBack->click();
    clock.advance(60);
    EXPECT_EQ(attempts(), started);
}

TEST_F(GroupEditorTest, ALateSaveLeavesAnEditorOpenedSinceAsTyped)
{
    Person& ana = WithEditor("Ana");
    const Group group = MakeGroup(ana, "Oficina");
    driveUntil([&] { return ana.screen.groupList->GridGroups->count() == 1; }, "the group listed");
    OpenGroup(ana, "Oficina");
    auto& view = *ana.screen.newGroup;
    ana.screen.menuGroup->BtEditGroup->click();
    Fill(ana, "Oficina 2", "01/12/2027", "24/12/2027", "30 €");
    view.BtNextStep1->click();
    view.BtBack->click(); // the save is on its way
    // The order matters: the save leaves with the old form's texts, the editor closes, and the
    // same view opens again for a new group before the answer is in. That answer must not close or
    // refill the form that is open by then.
    view.BtNewGroup->click();
    Fill(ana, "Nuevo", "02/12/2027", "25/12/2027", "5 €");
    // The person still hears that the save went through, even though the editor that sent it is
    // closed.
    driveUntil([&] { return ana.noticeShown("Grupo actualizado correctamente"); }, "the save");
    EXPECT_TRUE(view.PanelNewGroup->visible()) << "the editor opened since stays";
    EXPECT_EQ(view.TextNewGroupName->text(), "Nuevo");
    EXPECT_EQ(view.HeaderLabel->text(), "Crear grupo");
    // What was stored is the text sent at the time of the press, not the text typed into the view
    // since.
    EXPECT_EQ(StoredGroup(ana, group.IdGroup)->GroupName, "Oficina 2");
}

TEST_F(GroupEditorTest, ALateCreationLeavesAnEditorOpenedSinceAsTyped)
{
    Person& ana = WithEditor("Ana");
    auto& controller = editorOf(ana).controller();
    auto& view = *ana.screen.newGroup;
    view.BtNewGroup->click();
    Fill(ana, "Primero", "20/12/2027", "24/12/2027", "10 €");
    view.BtNextStep1->click();
    view.BtBack->click(); // the creation is on its way
    view.BtNewGroup->click();
    Fill(ana, "Segundo", "21/12/2027", "25/12/2027", "20 €");
    // Waits until the group is listed and the creation's own answer has been handled, whichever of
    // the two log lines that leaves. Checking earlier could pass simply because nothing had
    // arrived yet.
    driveUntil(
        [&] {
            return ana.screen.groupList->GridGroups->count() == 1
                && (logs.contains("created after its editor closed") || logs.contains("GROUP CREATED OK:"));
        },
        "the first group created and listed");
    // No creation may be left marked as fresh, since the group's arrival would otherwise be taken
    // as the sign to close the open editor and share the code.
    EXPECT_FALSE(controller.justCreated());
    EXPECT_TRUE(view.PanelNewGroup->visible()) << "the editor opened since stays";
    EXPECT_EQ(view.TextNewGroupName->text(), "Segundo");
    EXPECT_FALSE(ana.noticeShown("Código del grupo copiado en el portapapeles"));
}

TEST_F(GroupEditorTest, ShareAppLinkCopiesTheDownloadAddress)
{
    Person& ana = WithEditor("Ana");
    ana.screen.newGroup->BtShareAppLink->click();
    EXPECT_EQ(Utils::ClipboardExtension::Text(), kAppLink);
    EXPECT_TRUE(ana.noticeShown("Enlace de la aplicación copiado en el portapapeles"));
}

TEST_F(GroupEditorTest, ProfileRefusesANumberThatIsNotInternational)
{
    Person& ana = WithEditor("Ana");
    ana.manager->ShowProfile();
    // Four ways to miss the form: no country prefix, letters, a plus followed by 00, and too few
    // digits.
    for (const char* typed : {"612345678", "+34 abc", "+0034612345678", "+12"}) {
        // The notice text is emptied before each press, so a text left by the previous number
        // can't pass for this one's answer.
        ana.screen.notice->TextMessage->setText({});
        ana.screen.profile->InputFieldPhoneNumber->setText(typed);
        ana.screen.profile->BtSavePhoneNumber->click();
        EXPECT_EQ(ana.screen.notice->TextMessage->text(),
                  "El teléfono debe ir en formato internacional, por ejemplo +34 612 345 678")
            << typed;
    }
    // After all four refusals no number has been taken over into Ana's user either.
    EXPECT_FALSE(ana.backend->userApp.PhoneNumber.has_value());
}

TEST_F(GroupEditorTest, RepeatingAFinishedExchangeStartsFromItsNameBudgetAndPeople)
{
    Person& ana = WithEditor("Ana");
    Person& bruno = WithEditor("Bruno");
    Person& carla = WithEditor("Carla");
    SavePhoneNumber(bruno, "+34611111111");
    SavePhoneNumber(carla, "+34622222222");
    const Group first = MakeGroup(ana, "Navidad 2026", {&bruno, &carla});
    Draw(ana, first.IdGroup);
    // The exchange has to be drawn and published before it can be repeated, and the wait below
    // makes sure the stored record says so before anybody opens the group.
    ana.backend->UpdateGroupState(first.IdGroup, Group::GroupType::publicado);
    waitFor([&] { return StoredGroup(ana, first.IdGroup)->State == Group::GroupType::publicado; }, "published");

    // Only the administrator of a published (or archived) exchange is offered it.
    // (The open group takes its stored, published record a moment after it opens.)
    OpenGroup(bruno, "Navidad 2026");
    waitFor([&] { return bruno.screen.menuGroup->BtShowRaffleResult->visible(); }, "Bruno's published group");
    // The result button just waited for shows that the published state has reached Bruno's menu.
    // Without that wait the repeat entry could be hidden merely because the record was still old.
    EXPECT_FALSE(bruno.screen.menuGroup->BtRepeatExchange->visible());
    OpenGroup(ana, "Navidad 2026");
    waitFor([&] { return ana.screen.menuGroup->BtRepeatExchange->visible(); }, "the repeat entry");
    ana.screen.menuGroup->BtRepeatExchange->click();

    auto& view = *ana.screen.newGroup;
    ASSERT_TRUE(view.PanelNewGroup->visible());
    EXPECT_EQ(view.HeaderLabel->text(), "Repetir el intercambio");
    EXPECT_EQ(view.TextNewGroupName->text(), "Navidad 2026");
    EXPECT_EQ(view.IFPresupuesto->text(), "20 €");
    // Name and budget carry over but the dates start empty, so the new edition can't pass
    // validation until both have been entered.
    EXPECT_EQ(view.IFDrawDate->text(), "");
    EXPECT_EQ(view.IFGiftDate->text(), "");
    Fill(ana, "Navidad 2027", "20/12/2027", "24/12/2027", "20 €");
    view.BtGoToStep2->click();
    waitFor([&] { return view.GridContacts->count() == 2; },
            "both contacts listed"); // real time: the step's bound runs on the test clock
    // Both rows arrive ticked because Bruno and Carla were members of the first exchange; in a
    // plain creation the rows start unticked.
    for (int row = 0; row < 2; ++row)
        EXPECT_TRUE(view.GridContacts->itemAt<ContactUI>(row)->IconSelected->visible()) << row;
    view.BtNextStep2->click();
    driveUntil([&] { return !view.PanelNewGroup->visible(); }, "the next edition created");

    const auto second = Person::groupItem(*ana.screen.groupList->GridGroups, "Navidad 2027");
    ASSERT_TRUE(second);
    const std::string id = second->GetIdGroup();
    // The ticked people come in row order and the creator last, as for contacts picked by hand.
    EXPECT_EQ(StoredGroup(ana, id)->Members, (std::vector<std::string>{bruno.id, carla.id, ana.id}));
    // The new group keeps the id of the exchange it repeats, which is how the two editions are
    // linked.
    EXPECT_EQ(QCoro::waitFor(ana.backend->GetPreviousEdition(id)).previous, first.IdGroup);

    // A plain creation afterwards repeats nothing.
    view.BtNewGroup->click();
    EXPECT_EQ(view.HeaderLabel->text(), "Crear grupo");
    Fill(ana, "Cumpleaños", "20/12/2027", "24/12/2027", "10 €");
    view.BtNextStep1->click();
    driveUntil([&] { return !view.PanelNewGroup->visible(); }, "the plain group created");
    const auto plain = Person::groupItem(*ana.screen.groupList->GridGroups, "Cumpleaños");
    ASSERT_TRUE(plain);
    EXPECT_EQ(QCoro::waitFor(ana.backend->GetPreviousEdition(plain->GetIdGroup())).previous, "");

    // From the pairs of the archived exchange too.
    Group archived = *StoredGroup(ana, first.IdGroup);
    // Just the local copy is marked as archived; the stored record stays published. That is enough
    // here, as the result view is handed this copy.
    archived.State = Group::GroupType::archivado;
    QCoro::waitFor(ana.manager->ShowCompleteRaffleResult(archived));
    auto& repeat = *ana.screen.raffleResult->BtRepeatFromResult;
    ASSERT_TRUE(repeat.visible());
    repeat.click();
    // Repeating from the pairs closes their panel and opens the same form as the menu entry does,
    // with the old name filled in.
    EXPECT_FALSE(ana.screen.raffleResult->_panelRaffleResult->visible());
    EXPECT_EQ(view.HeaderLabel->text(), "Repetir el intercambio");
    EXPECT_EQ(view.TextNewGroupName->text(), "Navidad 2026");
}

// Destroyed while a save is on its way and while step 2 reads its contacts: nothing resumes into
// it, and what was sent is stored all the same.
TEST_F(GroupEditorTest, DestroyedInTheMiddleNothingResumesIntoIt)
{
    Person& ana = WithEditor("Ana");
    const Group group = MakeGroup(ana, "Oficina");
    waitFor([&] { return ana.screen.groupList->GridGroups->count() == 1; }, "the group listed");
    OpenGroup(ana, "Oficina");
    auto& view = *ana.screen.newGroup;
    ana.screen.menuGroup->BtEditGroup->click();
    Fill(ana, "Oficina 2", "01/12/2027", "24/12/2027", "30 €");
    view.BtNextStep1->click(); // the save is on its way
    // Destroys Ana's editor before the answer to her save can be handled. Bruno gets his editor
    // afterwards, because clearing the map would have taken his along.
    editors.clear();
    Person& bruno = WithEditor("Bruno");
    bruno.screen.newGroup->BtNewGroup->click();
    Fill(bruno, "Cena", "20/12/2027", "24/12/2027", "15 €");
    bruno.screen.newGroup->BtGoToStep2->click(); // the contacts are being read
    editors.clear();
    // Lines logged up to the second destruction are dropped, so the error check at the end looks
    // at what happens once both editors are gone.
    logs.clear();
    // The save was handed to the backend before its editor went, so it must still reach the
    // server.
    waitFor([&] { return StoredGroup(ana, group.IdGroup)->GroupName == "Oficina 2"; }, "the save stored");
    // Twice the contact limit passes on the test clock, so a timer left behind by the destroyed
    // editor would fire now, and processEvents then runs whatever is still queued.
    clock.advance(NewGroupController::kContactsWaitSeconds * 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ana.noticeShown("Grupo actualizado correctamente"));
    for (const auto& line : logs.lines())
        EXPECT_NE(line.level, log::Level::Error) << line.text;
}

} // namespace
} // namespace quorrel::test
