// The date picker on its UI model: the wheels' selection by position (the starting one included),
// the confirmed date's form, a wheel with nothing selected, the positions kept between openings.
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

TEST_F(DatePickerTest, AnUnturnedWheelHoldsTheEntryItShows)
{
    // Every wheel shows its first entry in the middle line before anyone turns it: that is what
    // the confirm button takes (it used to find the wheels empty and refuse).
    for (DatePicker* wheel : {&picker.dayDatePicker(), &picker.monthDatePicker(), &picker.yearDatePicker()})
        EXPECT_EQ(wheel->GetIndexSelected(), 0);
    EXPECT_EQ(view._yearContent->itemAt<quorrel::ui::Text>(0)->fontSize(), 100);
    EXPECT_EQ(view._yearContent->itemAt<quorrel::ui::Text>(1)->fontSize(), 50);
    view._btConfirm->click();
    EXPECT_EQ(submitted.value_or("none"), "01/01/" + QString::number(QDate::currentDate().year()));
    EXPECT_FALSE(logs.has("Falta algún elemento por seleccionar"));

    // Only the day turned: the month and the year are the ones shown.
    picker.Show();
    view._dayDatePicker->setPosition(snapped(19, 31));
    view._btConfirm->click();
    EXPECT_EQ(submitted.value_or("none"), "20/01/" + QString::number(QDate::currentDate().year()));
}

TEST_F(DatePickerTest, AWheelWithNothingSelectedKeepsThePickerOpen)
{
    // A month wheel that starts past its last entry (y = 0 gives p = n) shows no entry selected.
    DatePickerView other;
    other._monthDatePicker->setPosition(1);
    DatePickerManager second(other, notices);
    EXPECT_EQ(second.monthDatePicker().GetIndexSelected(), -1);
    std::optional<QString> got;
    second.SubmitDate = [&](const QString& date) { got = date; };
    second.Show();
    other._dayDatePicker->setPosition(snapped(3, 31));
    other._btConfirm->click();
    EXPECT_FALSE(got.has_value());
    EXPECT_TRUE(other.PanelDatePicker->visible());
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
