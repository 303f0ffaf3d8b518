// The date picker on its UI model: the wheels' selection by position, the confirmed date's form,
// a wheel with nothing selected, the positions kept between openings.
#include "common/Log.h"
#include "editor/DatePickerManager.h"
#include "platform/clock/TestClock.h"
#include "presentation/MessageController.h"
#include "presentation/NoticeView.h"

#include <QDate>

#include <gtest/gtest.h>

#include <optional>

namespace {

using quorrel::editor::DatePicker;
using quorrel::editor::DatePickerManager;
using quorrel::editor::DatePickerView;

class DatePickerTest : public testing::Test {
protected:
    // The view's scroll position of entry `index` of a wheel with `count` entries, as the QML
    // wheel reports it when it snaps there (the centre of the entry).
    static double snapped(int index, int count) { return (index + 0.5) / count; }

    quorrel::log::Capture logs;
    quorrel::clock::TestClock clock;
    quorrel::presentation::NoticeView noticeView;
    Controllers::MessageController notices{noticeView, clock};
    DatePickerView view;
    DatePickerManager picker{view, notices};
    std::optional<QString> submitted;

    void SetUp() override
    {
        picker.SubmitDate = [this](const QString& date) { submitted = date; };
        picker.Show();
    }
};

TEST_F(DatePickerTest, StartsWithItsLineAndTheYearsFromThisOne)
{
    DatePickerView other;
    quorrel::log::Capture capture;
    DatePickerManager second(other, notices);
    EXPECT_TRUE(capture.has("ON START DATEPICKERMANAGER"));
    const int year = QDate::currentDate().year();
    ASSERT_EQ(other._yearContent->count(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(other._yearContent->itemAt<quorrel::ui::Text>(row)->text(), QString::number(year + row));
}

TEST_F(DatePickerTest, PositionSelectsTheEntryUnderIt)
{
    DatePicker& days = picker.dayDatePicker();
    ASSERT_EQ(view._dayContent->count(), 31);
    struct Case {
        float y;
        int selected;
    };
    // y = 0.5 gives p = 15.5; y = 1 is the top; y = 0 (p = n) and anything out of range keep the last.
    for (const Case& c :
         {Case{0.5f, 15}, Case{1.0f, 0}, Case{0.0f, 0}, Case{0.75f, 7}, Case{-0.5f, 7}, Case{1.5f, 7}}) {
        days.OnValueChanged(c.y);
        EXPECT_EQ(days.GetIndexSelected(), c.selected) << "y = " << c.y;
    }
    // The selected entry is large, the others small.
    for (int row = 0; row < 31; ++row)
        EXPECT_EQ(view._dayContent->itemAt<quorrel::ui::Text>(row)->fontSize(), row == 7 ? 100 : 50) << row;
}

TEST_F(DatePickerTest, TheWheelsScrollPositionReachesIt)
{
    view._monthDatePicker->setPosition(snapped(11, 12));
    EXPECT_EQ(picker.monthDatePicker().GetIndexSelected(), 11);
    view._monthDatePicker->setPosition(snapped(0, 12));
    EXPECT_EQ(picker.monthDatePicker().GetIndexSelected(), 0);
}

TEST_F(DatePickerTest, ConfirmGivesTwoDigitDayAndMonth)
{
    const QString year = QString::number(QDate::currentDate().year() + 2);
    struct Case {
        int dayRow;
        int monthRow;
        QString expected;
    };
    for (const Case& c : {Case{6, 2, "07/03/" + year}, Case{11, 11, "12/12/" + year}, Case{30, 1, "31/02/" + year}}) {
        view._dayDatePicker->setPosition(snapped(c.dayRow, 31));
        view._monthDatePicker->setPosition(snapped(c.monthRow, 12));
        view._yearDatePicker->setPosition(snapped(2, 3));
        picker.Show();
        submitted.reset();
        view._btConfirm->click();
        EXPECT_EQ(submitted.value_or("none"), c.expected);
        EXPECT_TRUE(logs.has("FECHA SELECCIONADA:" + c.expected.toStdString()));
        EXPECT_FALSE(view.PanelDatePicker->visible());
    }
}

TEST_F(DatePickerTest, AWheelWithNothingSelectedKeepsThePickerOpen)
{
    // Nothing is selected until a wheel reports a position (the view reports its starting one).
    for (DatePicker* wheel : {&picker.dayDatePicker(), &picker.monthDatePicker(), &picker.yearDatePicker()})
        EXPECT_EQ(wheel->GetIndexSelected(), -1);
    view._dayDatePicker->setPosition(snapped(3, 31));
    view._yearDatePicker->setPosition(snapped(0, 3)); // the month wheel never moved
    view._btConfirm->click();
    EXPECT_FALSE(submitted.has_value());
    EXPECT_TRUE(view.PanelDatePicker->visible());
    EXPECT_TRUE(logs.has("Falta algún elemento por seleccionar"));
    EXPECT_EQ(noticeView.TextMessage->text(), "Falta algún elemento por seleccionar");
}

TEST_F(DatePickerTest, BackSubmitsNothingAndTheNextOpeningStartsFromTheLastDate)
{
    view._dayDatePicker->setPosition(snapped(23, 31));
    view._monthDatePicker->setPosition(snapped(11, 12));
    view._yearDatePicker->setPosition(snapped(0, 3));
    view._btBack->click();
    EXPECT_FALSE(view.PanelDatePicker->visible());
    EXPECT_FALSE(submitted.has_value());

    picker.Show();
    view._btConfirm->click();
    EXPECT_EQ(submitted.value_or("none"), "24/12/" + QString::number(QDate::currentDate().year()));
}

} // namespace
