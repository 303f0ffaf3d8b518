// The group editor in the real design, in every theme and on a small phone: both steps (with two
// contacts, one ticked), the date picker with its wheels turned, the new-group entry of the main
// menu. The pictures go to the screenshot folder for people to look at; every shown element stays
// inside a 360x640 window, and a wheel turned to an entry reports that entry to the model.

#include "DesignFixture.h"

#include "editor/ContactUI.h"
#include "editor/DatePickerManager.h"
#include "presentation/MessageController.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QQuickItem>

#include <optional>
#include <string>

namespace {

class EditorScreensTest : public DesignFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void open(const QString& theme)
    {
        load(theme);
        window->resize(360, 640);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(360, 640); }));
        screen().title->PanelTitle->setVisible(false);
        messages = std::make_unique<Controllers::MessageController>(*screen().notice, clock);
        picker = std::make_unique<quorrel::editor::DatePickerManager>(*screen().datePicker, *messages);
    }
    void stepOne()
    {
        auto& v = *screen().newGroup;
        v.PanelNewGroup->setVisible(true);
        v.TextNewGroupName->setText("Navidad en familia");
        v.IFDrawDate->setText("20/12/2027");
        v.IFGiftDate->setText("24/12/2027");
        v.IFPresupuesto->setText("30 €");
    }
    void stepTwo()
    {
        auto& v = *screen().newGroup;
        stepOne();
        v.PanelStep1->setVisible(false);
        v.PanelStep2->setVisible(true);
        // Rows take the step's text colour, as the editor makes them.
        v.GridContacts->setTemplate("contact", [&v] {
            auto* row = new ContactUI();
            row->NameText->setColor(v.TextContactsTitle->color());
            row->PhoneNumberText->setColor(v.TextContactsTitle->color());
            return row;
        });
        int row = 0;
        for (const char* name : {"Lucía Fernández de la Peña", "Mateo"}) {
            auto* item = qobject_cast<ContactUI*>(v.GridContacts->instantiate("contact"));
            Beans::AppContact contact;
            contact.Name = name;
            contact.PhoneNumber = row == 0 ? "+34611223344" : "+34655443322";
            contact.IdUser = std::to_string(row++);
            item->SetData(contact, {}, {});
        }
        v.GridContacts->itemAt<ContactUI>(0)->ManageContact();
    }
    QImage shoot(const QString& file)
    {
        clock.endFrame();
        return DesignFixture::shoot(file);
    }
    void expectInside(std::initializer_list<QObject*> elements)
    {
        const QRectF inside(QPointF(0, 0), window->size());
        for (QObject* element : elements) {
            QQuickItem* item = findItem(element->objectName());
            ASSERT_NE(item, nullptr) << element->objectName().toStdString();
            EXPECT_TRUE(item->isVisible()) << element->objectName().toStdString();
            const QRectF bounds = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            EXPECT_TRUE(inside.contains(bounds)) << element->objectName().toStdString();
        }
    }

    std::unique_ptr<Controllers::MessageController> messages;
    std::unique_ptr<quorrel::editor::DatePickerManager> picker;
};

TEST_P(EditorScreensTest, BothStepsAndThePicker)
{
    const QString theme = GetParam();
    open(theme);
    auto& v = *screen().newGroup;
    screen().home->PanelGroups->setVisible(true);
    screen().home->PanelMenu->setVisible(true);
    shoot(QStringLiteral("%1-editor-menu-entry.png").arg(theme));
    expectInside({v.BtNewGroup});

    screen().home->PanelMenu->setVisible(false);
    screen().home->PanelGroups->setVisible(false);
    stepOne();
    shoot(QStringLiteral("%1-editor-step1.png").arg(theme));
    shootEverySize(QStringLiteral("%1-editor-step1").arg(theme));
    expectInside({v.BtBack, v.HeaderLabel, v.TextNewGroupName, v.IFDrawDate, v.IFGiftDate, v.IFPresupuesto,
                  v.BtNextStep1, v.BtGoToStep2});

    // A date being typed: the field has the keyboard, its calendar button stays at hand.
    QQuickItem* drawDate = findItem("IFDrawDate");
    ASSERT_NE(drawDate, nullptr);
    drawDate->forceActiveFocus(Qt::TabFocusReason);
    shoot(QStringLiteral("%1-editor-date-typed.png").arg(theme));

    auto& p = *screen().datePicker;
    p.PanelDatePicker->setVisible(true);
    // As it opens the first time: the first entry of each wheel in the middle line, selected.
    shoot(QStringLiteral("%1-editor-date-picker-opened.png").arg(theme));
    EXPECT_EQ(picker->yearDatePicker().GetValueSelected(), QString::number(QDate::currentDate().year()));
    p._dayDatePicker->setPosition((6 + 0.5) / 31);
    p._monthDatePicker->setPosition((2 + 0.5) / 12);
    p._yearDatePicker->setPosition((1 + 0.5) / 3);
    shoot(QStringLiteral("%1-editor-date-picker.png").arg(theme));
    expectInside({p._dayDatePicker, p._monthDatePicker, p._yearDatePicker, p._btBack, p._btConfirm});
    EXPECT_EQ(picker->dayDatePicker().GetValueSelected(), "7");
    EXPECT_EQ(picker->monthDatePicker().GetIndexSelected(), 2);
    p.PanelDatePicker->setVisible(false);

    stepTwo();
    shoot(QStringLiteral("%1-editor-step2.png").arg(theme));
    shootEverySize(QStringLiteral("%1-editor-step2").arg(theme));
    expectInside({v.TextContactsTitle, v.GridContacts, v.BtNextStep2, v.BtShareAppLink});
}

TEST_F(EditorScreensTest, AFlickedWheelReportsTheEntryItStopsAt)
{
    open("light");
    auto& p = *screen().datePicker;
    p.PanelDatePicker->setVisible(true);
    settle();
    QQuickItem* wheel = findItem("_dayDatePicker");
    ASSERT_NE(wheel, nullptr);
    // Drag the day wheel up by a little over four rows: it snaps to an entry and the model follows.
    const QPoint start = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2 + 60)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 20; ++step) {
        QTest::mouseMove(window, start - QPoint(0, step * 10));
        QTest::qWait(10);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, start - QPoint(0, 200));
    QQuickItem* list = nullptr;
    for (QQuickItem* child : wheel->childItems())
        if (child->property("currentIndex").isValid())
            list = child;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return picker->dayDatePicker().GetIndexSelected() > 0 && !list->property("moving").toBool()
                && !list->property("highlightMoving").toBool();
        },
        3000));
    const int selected = picker->dayDatePicker().GetIndexSelected();
    EXPECT_GE(selected, 3);
    // The entry the wheel stands on is the one the model holds.
    EXPECT_EQ(selected, list->property("currentIndex").toInt());
    EXPECT_EQ(p._dayContent->itemAt<quorrel::ui::Text>(selected)->fontSize(), 100);
}

TEST_F(EditorScreensTest, EachWheelHoldsTheEntryItShows)
{
    open("light");
    auto& p = *screen().datePicker;
    std::optional<QString> submitted;
    picker->SubmitDate = [&](const QString& date) { submitted = date; };
    p.PanelDatePicker->setVisible(true);
    settle();
    const auto shownIndex = [&](const char* name) {
        QQuickItem* wheel = findItem(name);
        const auto lists = wheel ? wheel->findChildren<QQuickItem*>() : QList<QQuickItem*>();
        for (QQuickItem* child : lists)
            if (child->property("currentIndex").isValid())
                return child->property("currentIndex").toInt();
        return -2;
    };
    // Unturned, the middle line shows the first entry of each wheel, and that is what is taken.
    // The model starts with nothing selected: the wheels report their starting entries as they show.
    EXPECT_EQ(shownIndex("_dayDatePicker"), picker->dayDatePicker().GetIndexSelected());
    EXPECT_EQ(shownIndex("_monthDatePicker"), picker->monthDatePicker().GetIndexSelected());
    EXPECT_EQ(shownIndex("_yearDatePicker"), 0);
    EXPECT_EQ(picker->yearDatePicker().GetIndexSelected(), 0);
    // A position past the last entry shows the last one: the model takes that one too.
    p._yearDatePicker->setPosition(1);
    settle();
    EXPECT_EQ(shownIndex("_yearDatePicker"), 2);
    EXPECT_EQ(picker->yearDatePicker().GetIndexSelected(), 2);
    p._yearDatePicker->setPosition(0);
    settle();
    QQuickItem* confirm = findItem("_btConfirm");
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, confirm->mapToScene(confirm->boundingRect().center()).toPoint());
    EXPECT_EQ(submitted.value_or("none"), "01/01/" + QString::number(QDate::currentDate().year()));
    EXPECT_FALSE(p.PanelDatePicker->visible());
}

TEST_F(EditorScreensTest, ADateFieldOpensThePickerOnATapAndTakesTyping)
{
    open("light");
    auto& v = *screen().newGroup;
    auto& p = *screen().datePicker;
    v.PanelNewGroup->setVisible(true);
    quorrel::editor::InputDate opener(*v.IFDrawDate, *p.PanelDatePicker);
    int selected = 0;
    v.IFDrawDate->addSelectListener(v.IFDrawDate, [&](const QString&) { ++selected; });
    settle();
    QQuickItem* field = findItem("IFDrawDate");
    QQuickItem* calendar = findItem("IFDrawDateCalendar");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(calendar, nullptr);
    const auto tap = [&](QQuickItem* item, QPointF at) {
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(at).toPoint());
        settle();
    };
    const QPointF onText(40, field->height() / 2);
    const auto typeText = [&](const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window, *c);
        settle();
    };

    // A tap on the field opens the picker; back from it, the field has the keyboard and takes a date.
    tap(field, onText);
    EXPECT_TRUE(p.PanelDatePicker->visible());
    EXPECT_EQ(selected, 1);
    p._btBack->click();
    settle();
    EXPECT_TRUE(field->hasActiveFocus());
    typeText("7/3/2027");
    EXPECT_EQ(v.IFDrawDate->text(), "7/3/2027");
    // Taps inside the date being typed only move the cursor; the calendar button opens the picker.
    tap(field, onText);
    QTest::keyClick(window, Qt::Key_End);
    typeText("8");
    EXPECT_EQ(v.IFDrawDate->text(), "7/3/20278");
    EXPECT_FALSE(p.PanelDatePicker->visible());
    EXPECT_EQ(selected, 1);
    tap(calendar, calendar->boundingRect().center());
    EXPECT_TRUE(p.PanelDatePicker->visible());
    EXPECT_EQ(selected, 2);
    // A date picked there goes in, and the keyboard is not brought up over it.
    picker->SubmitDate = [&](const QString& date) { v.IFDrawDate->setText(date); };
    p._btConfirm->click();
    settle();
    EXPECT_EQ(v.IFDrawDate->text(), "01/01/" + QString::number(QDate::currentDate().year()));
    EXPECT_FALSE(field->hasActiveFocus());
    // Picking the date the field already holds is a pick too: no keyboard either.
    tap(calendar, calendar->boundingRect().center());
    ASSERT_TRUE(p.PanelDatePicker->visible());
    p._btConfirm->click();
    settle();
    EXPECT_FALSE(p.PanelDatePicker->visible());
    EXPECT_FALSE(field->hasActiveFocus());

    // Reached with Tab from the name field: no picker, typing goes in.
    v.IFDrawDate->setText({});
    tap(findItem("TextNewGroupName"), QPointF(20, 10));
    QTest::keyClick(window, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(field->hasActiveFocus());
    typeText("20/12/2027");
    EXPECT_EQ(v.IFDrawDate->text(), "20/12/2027");
    EXPECT_FALSE(p.PanelDatePicker->visible());
    EXPECT_EQ(selected, 3);
}

// In edit mode the group screen stays beneath the editor: its modal blocker must leave the editor's
// fields the keyboard. Real taps and key presses, in both modes.
TEST_F(EditorScreensTest, EveryFieldTakesTypingInBothModes)
{
    for (const bool editing : {false, true}) {
        open("light");
        screen().groupScreen->PanelChats->setVisible(editing);
        auto& v = *screen().newGroup;
        stepOne();
        settle();
        for (quorrel::ui::InputField* element : {v.TextNewGroupName, v.IFDrawDate, v.IFGiftDate, v.IFPresupuesto}) {
            QQuickItem* field = findItem(element->objectName());
            ASSERT_NE(field, nullptr) << element->objectName().toStdString();
            const QString before = element->text();
            QTest::mouseClick(window, Qt::LeftButton, {},
                              field->mapToScene(QPointF(20, field->height() / 2)).toPoint());
            settle();
            QTest::keyClick(window, Qt::Key_End);
            for (const char c : std::string("x7"))
                QTest::keyClick(window, c);
            settle();
            EXPECT_TRUE(field->hasActiveFocus()) << element->objectName().toStdString() << " editing " << editing;
            EXPECT_EQ(element->text(), before + "x7") << element->objectName().toStdString() << " editing " << editing;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, EditorScreensTest, ::testing::Values("christmas", "light", "dark"));

} // namespace
