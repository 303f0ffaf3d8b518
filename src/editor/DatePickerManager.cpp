/*
 * Builds a date from three scrolling columns and hands it on as day/month/year text. Each
 * DatePicker turns its scroll position into an element index, highlights that element and
 * remembers the index. On confirm, DatePickerManager reads the day and year as the selected texts
 * but the month as an index, then either delivers the date and hides the panel or publishes an
 * error. InputDate opens a panel when its field is selected.
 */
#include "editor/DatePickerManager.h"

#include "common/Log.h"
#include "presentation/MessageController.h"

#include <QDate>

using quorrel::ui::wording;

namespace quorrel::editor {

using Controllers::MessageController;

void ElementDatePicker::Active() { _text->setFontSize(DatePickerView::kSelectedFontSize); }

void ElementDatePicker::NotActive() { _text->setFontSize(DatePickerView::kUnselectedFontSize); }

QString ElementDatePicker::GetValue() const { return _text->text(); }

void DatePickerYear::Start(YearEntry& entry)
{
    // In 2024 an entry with an increase of 2 reads "2026"; the text is set once, when the picker
    // is built.
    entry.setText(QString::number(QDate::currentDate().year() + entry.yearIncrease()));
}

DatePicker::DatePicker(quorrel::ui::ScrollView& scroll, quorrel::ui::ItemList& content) : _scroll(&scroll)
{
    for (int row = 0; row < content.count(); ++row) {
        if (auto* year = content.itemAt<YearEntry>(row))
            DatePickerYear::Start(*year);
        // Only Text rows become elements, so an element's index counts those rows and not every
        // row of the content.
        if (auto* text = content.itemAt<quorrel::ui::Text>(row))
            _elements.emplace_back(*text);
    }
    // The connection lives as long as the scroll view, which may outlast this picker; the guard
    // keeps a late signal from reaching a destroyed object.
    QObject::connect(&scroll, &quorrel::ui::ScrollView::positionChanged, &scroll, [this, guard = _lifetime.guard()] {
        if (guard.alive())
            OnValueChanged(static_cast<float>(1.0 - _scroll->position()));
    });
}

void DatePicker::OnValueChanged(float y)
{
    const auto n = static_cast<float>(_elements.size());
    // The caller passes 1 - position, so this undoes the flip: with 12 elements at position 0.25,
    // y is 0.75 and p is 12 - 9 = 3.
    const float p = n - y * n;
    const auto i = static_cast<std::int32_t>(p); // truncation toward zero
    // Position 1 gives i = n, which is out of range and leaves the earlier selection in place. A
    // slight overshoot before the start, such as p = -0.5, truncates to 0 and still picks the
    // first element. An unchanged index skips the restyling.
    if (i >= 0 && i < static_cast<std::int32_t>(_elements.size()) && i != _currentIndexSelected) {
        ActiveElement(i);
        _currentIndexSelected = i;
    }
}

void DatePicker::ActiveElement(std::int32_t positionSelected)
{
    for (std::size_t index = 0; index < _elements.size(); ++index) {
        if (static_cast<std::int32_t>(index) == positionSelected)
            _elements[index].Active();
        else
            _elements[index].NotActive();
    }
}

QString DatePicker::GetValueSelected() const
{
    // FormatDateSelected takes the empty string as "nothing picked in this column".
    if (_currentIndexSelected < 0 || _currentIndexSelected >= static_cast<std::int32_t>(_elements.size()))
        return {};
    return _elements[static_cast<std::size_t>(_currentIndexSelected)].GetValue();
}

InputDate::InputDate(quorrel::ui::InputField& field, quorrel::ui::Panel& panelDatePicker)
    : PanelDatePicker(&panelDatePicker), _text(&field)
{
    quorrel::log::debug("Añadido Listener al InputFiedl:" + field.objectName().toStdString());
    _text->addSelectListener(_lifetime, [this](const QString& text) { OpenDatePicker(text); });
}

void InputDate::OpenDatePicker(const QString&) { PanelDatePicker->setVisible(true); }

// The view's scroll views, contents and buttons must exist by now, since they are dereferenced
// here.
DatePickerManager::DatePickerManager(DatePickerView& view, MessageController& messageController)
    : _view(view), _messageController(messageController), _dayDatePicker(*view._dayDatePicker, *view._dayContent),
      _monthDatePicker(*view._monthDatePicker, *view._monthContent),
      _yearDatePicker(*view._yearDatePicker, *view._yearContent)
{
    _view._btBack->addListener(_lifetime, [this] { Hide(); });
    _view._btConfirm->addListener(_lifetime, [this] { FormatDateSelected(); });
    quorrel::log::debug("ON START DATEPICKERMANAGER");
}

void DatePickerManager::Show() { _view.PanelDatePicker->setVisible(true); }

void DatePickerManager::Hide() { _view.PanelDatePicker->setVisible(false); }

void DatePickerManager::FormatDateSelected()
{
    QString day = _dayDatePicker.GetValueSelected();
    // "7" becomes "07"; an empty day stays empty, so the check below still catches it.
    if (day.size() == 1)
        day = QStringLiteral("0") + day;
    // Tested on the index because the text cannot show it: an index of -1 would become "00", which
    // is not empty. Index 2, the third month, becomes "03".
    const bool monthSelected = _monthDatePicker.GetIndexSelected() >= 0;
    QString month = QString::number(_monthDatePicker.GetIndexSelected() + 1);
    if (month.size() == 1)
        month = QStringLiteral("0") + month;
    const QString year = _yearDatePicker.GetValueSelected();

    if (!day.isEmpty() && monthSelected && !year.isEmpty()) {
        const QString date = day + QStringLiteral("/") + month + QStringLiteral("/") + year;
        quorrel::log::debug("FECHA SELECCIONADA:" + date.toStdString());
        // A picker opened with no opener only shows what was picked.
        if (SubmitDate)
            SubmitDate(date);
        // The signal goes out with or without an opener, and the panel closes only after both have
        // the date.
        emit _view.dateConfirmed(date);
        Hide();
        return;
    }
    // The panel stays open with its selections kept, so the user can add what is missing and
    // confirm again.
    const auto missing = wording("DatePickerManager", "Falta algún elemento por seleccionar");
    quorrel::log::debug("Falta algún elemento por seleccionar");
    _messageController.PublishMessage(missing, MessageController::MessageType::Error);
}

} // namespace quorrel::editor
