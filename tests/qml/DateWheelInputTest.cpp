// The date picker's wheels with a mouse and a keyboard, on the real design: one entry per wheel
// notch in the wheel's direction (fine-grained wheels add up to a notch), clean stops at both
// ends, the arrow and page keys, and a click on an entry. Each step waits for the model to report
// the entry the wheel turned to.

#include "DesignFixture.h"

#include "editor/DatePickerManager.h"
#include "presentation/MessageController.h"

#include <QWheelEvent>
#include <QtQuickTest/quicktest.h>

#include <optional>

namespace {

using quorrel::editor::DatePicker;

class DateWheelInputTest : public DesignFixture {
protected:
    void SetUp() override
    {
        load("light");
        window->resize(360, 640);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(360, 640); }));
        screen().title->PanelTitle->setVisible(false);
        messages = std::make_unique<Controllers::MessageController>(*screen().notice, clock);
        picker = std::make_unique<quorrel::editor::DatePickerManager>(*screen().datePicker, *messages);
        screen().datePicker->PanelDatePicker->setVisible(true);
        settle();
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
        ASSERT_EQ(picker->dayDatePicker().GetIndexSelected(), 0);
    }

    QQuickItem* wheelItem(const char* name) const
    {
        QQuickItem* item = findItem(name);
        EXPECT_NE(item, nullptr) << name;
        return item;
    }

    // One wheel event over the middle of `wheel`, as a mouse wheel or touchpad sends it.
    void turn(QQuickItem* wheel, int angleDeltaY)
    {
        const QPointF at = wheel->mapToScene(wheel->boundingRect().center());
        QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, angleDeltaY), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &event);
        settle();
    }

    // Waits until the wheel's entry `index` is the selected one and the wheel stands on it.
    static ::testing::AssertionResult settlesOn(const DatePicker& wheel, QQuickItem* item, int index)
    {
        const auto shown = [item] {
            for (QQuickItem* child : item->findChildren<QQuickItem*>())
                if (child->property("moving").isValid())
                    return !child->property("moving").toBool() && !child->property("highlightMoving").toBool();
            return false;
        };
        if (QTest::qWaitFor([&] { return wheel.GetIndexSelected() == index && shown(); }, 3000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "selected " << wheel.GetIndexSelected() << ", expected " << index;
    }

    std::unique_ptr<Controllers::MessageController> messages;
    std::unique_ptr<quorrel::editor::DatePickerManager> picker;
};

TEST_F(DateWheelInputTest, EachNotchTurnsOneEntryInTheWheelsDirectionAndStopsAtTheEnds)
{
    QQuickItem* day = wheelItem("_dayDatePicker");
    const DatePicker& model = picker->dayDatePicker();
    // Towards the person (negative delta) goes down the list, away goes back up.
    for (int expected = 1; expected <= 3; ++expected) {
        turn(day, -120);
        ASSERT_TRUE(settlesOn(model, day, expected));
    }
    turn(day, 120);
    ASSERT_TRUE(settlesOn(model, day, 2));
    // Past the top it stays on the first entry, and the next notch down moves at once.
    for (int notch = 0; notch < 5; ++notch)
        turn(day, 120);
    ASSERT_TRUE(settlesOn(model, day, 0));
    turn(day, -120);
    ASSERT_TRUE(settlesOn(model, day, 1));
    // Past the bottom it stays on the last entry, and the first notch back leaves it.
    for (int notch = 0; notch < 40; ++notch)
        turn(day, -120);
    ASSERT_TRUE(settlesOn(model, day, 30));
    turn(day, 120);
    ASSERT_TRUE(settlesOn(model, day, 29));
}

TEST_F(DateWheelInputTest, AFineGrainedWheelTurnsOneEntryPerNotchWorthOfDelta)
{
    QQuickItem* month = wheelItem("_monthDatePicker");
    const DatePicker& model = picker->monthDatePicker();
    for (int part = 0; part < 3; ++part)
        turn(month, -40);
    ASSERT_TRUE(settlesOn(model, month, 1));
    // Less than a notch does nothing yet; a change of direction starts a new notch.
    turn(month, -60);
    turn(month, 30);
    turn(month, 30);
    turn(month, 30);
    ASSERT_TRUE(settlesOn(model, month, 1));
    turn(month, 30);
    ASSERT_TRUE(settlesOn(model, month, 0));
}

TEST_F(DateWheelInputTest, KeysMoveTheWheelThatHasTheKeyboard)
{
    QQuickItem* day = wheelItem("_dayDatePicker");
    const DatePicker& model = picker->dayDatePicker();
    // A click on the entry in the middle line keeps it and gives the wheel the keyboard.
    QTest::mouseClick(window, Qt::LeftButton, {}, day->mapToScene(day->boundingRect().center()).toPoint());
    ASSERT_TRUE(settlesOn(model, day, 0));
    ASSERT_TRUE(day->hasActiveFocus());
    const struct {
        Qt::Key key;
        int expected;
    } steps[] = {
        {Qt::Key_Down, 1},  {Qt::Key_PageDown, 6}, {Qt::Key_PageDown, 11}, {Qt::Key_Up, 10}, {Qt::Key_End, 30},
        {Qt::Key_Down, 30}, {Qt::Key_PageUp, 25},  {Qt::Key_Home, 0},      {Qt::Key_Up, 0},  {Qt::Key_PageUp, 0},
    };
    for (const auto& step : steps) {
        QTest::keyClick(window, step.key);
        ASSERT_TRUE(settlesOn(model, day, step.expected)) << "after key " << step.key;
    }
    // Tab moves on to the month wheel, whose keys leave the day wheel alone.
    QQuickItem* month = wheelItem("_monthDatePicker");
    QTest::keyClick(window, Qt::Key_Tab);
    settle();
    ASSERT_TRUE(month->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_End);
    ASSERT_TRUE(settlesOn(picker->monthDatePicker(), month, 11));
    EXPECT_EQ(model.GetIndexSelected(), 0);
}

TEST_F(DateWheelInputTest, AClickedEntryIsSelected)
{
    QQuickItem* day = wheelItem("_dayDatePicker");
    const DatePicker& model = picker->dayDatePicker();
    const qreal row = day->property("rowHeight").toReal();
    const auto click = [&](qreal rowsBelowCentre) {
        const QPointF at(day->width() / 2, day->height() / 2 + rowsBelowCentre * row);
        QTest::mouseClick(window, Qt::LeftButton, {}, day->mapToScene(at).toPoint());
    };
    click(2);
    ASSERT_TRUE(settlesOn(model, day, 2));
    click(-1);
    ASSERT_TRUE(settlesOn(model, day, 1));
    click(1);
    ASSERT_TRUE(settlesOn(model, day, 2));
    // Two rows up from the third entry is the first; above the first there is none to take.
    click(-2);
    ASSERT_TRUE(settlesOn(model, day, 0));
    click(-2);
    ASSERT_TRUE(settlesOn(model, day, 0));
    // The clicked wheel takes the keyboard.
    EXPECT_TRUE(day->hasActiveFocus());
    // And the date confirmed is the one the wheels show.
    std::optional<QString> submitted;
    picker->SubmitDate = [&](const QString& date) { submitted = date; };
    screen().datePicker->_btConfirm->click();
    EXPECT_TRUE(submitted.has_value());
    EXPECT_TRUE(submitted.value_or("").startsWith("01/01/"));
}

} // namespace
