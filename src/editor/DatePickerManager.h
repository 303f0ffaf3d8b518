#pragma once
// The date picker's controllers: DatePicker (one wheel), ElementDatePicker (one entry),
// DatePickerYear (a year entry's text), InputDate (opens the picker from a field) and
// DatePickerManager (the panel: confirm and back).
//
// A wheel selects the entry under its scroll position: with n entries and the normalised position y
// (1 at the top of the entries, 0 at the bottom; the view's scroll position is 1 - y), p = n - y n
// in single precision, truncated. The selected entry is drawn at font size 100, the others at 50.
// A wheel starts with nothing selected; the view reports its starting position once it has laid
// out, so an unturned wheel holds the entry it shows.
// The picker keeps its wheels' positions and selections between openings.
//
// Use on the main thread only.

#include "DatePickerView.h"

#include "platform/clock/Lifetime.h"
#include "platform/ui/InputField.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace Controllers {
class MessageController;
}

namespace quorrel::editor {

// One entry of a wheel.
class ElementDatePicker {
public:
    explicit ElementDatePicker(quorrel::ui::Text& text) : _text(&text) {}
    void Active();
    void NotActive();
    [[nodiscard]] QString GetValue() const;

private:
    quorrel::ui::Text* _text;
};

// A year entry: its text becomes the current local year plus YearIncrease.
struct DatePickerYear {
    static void Start(YearEntry& entry);
};

// One wheel over its scroll view and entries.
class DatePicker {
public:
    DatePicker(quorrel::ui::ScrollView& scroll, quorrel::ui::ItemList& content);
    DatePicker(const DatePicker&) = delete;
    DatePicker& operator=(const DatePicker&) = delete;

    // y: 1 at the top of the entries, 0 at the bottom.
    void OnValueChanged(float y);
    void ActiveElement(std::int32_t positionSelected);
    // The selected entry's text; empty when none is selected.
    [[nodiscard]] QString GetValueSelected() const;
    [[nodiscard]] std::int32_t GetIndexSelected() const { return _currentIndexSelected; }

private:
    quorrel::ui::ScrollView* _scroll;
    std::vector<ElementDatePicker> _elements;
    std::int32_t _currentIndexSelected = -1;
    quorrel::clock::Lifetime _lifetime;
};

// Opens a picker panel when its field is selected.
class InputDate {
public:
    InputDate(quorrel::ui::InputField& field, quorrel::ui::Panel& panelDatePicker);
    void OpenDatePicker(const QString& ignored);

private:
    quorrel::ui::Panel* PanelDatePicker;
    quorrel::ui::InputField* _text;
    quorrel::clock::Lifetime _lifetime;
};

class DatePickerManager {
public:
    DatePickerManager(DatePickerView& view, Controllers::MessageController& messageController);
    DatePickerManager(const DatePickerManager&) = delete;
    DatePickerManager& operator=(const DatePickerManager&) = delete;

    // The confirm button: hands "dd/MM/yyyy" to SubmitDate and hides the picker, or reports that
    // a wheel has nothing selected and stays open.
    void FormatDateSelected();
    void Show();
    void Hide();

    [[nodiscard]] DatePicker& dayDatePicker() { return _dayDatePicker; }
    [[nodiscard]] DatePicker& monthDatePicker() { return _monthDatePicker; }
    [[nodiscard]] DatePicker& yearDatePicker() { return _yearDatePicker; }

    // Receives the chosen date; set by the opener each time it shows the picker.
    std::function<void(const QString& date)> SubmitDate;

private:
    DatePickerView& _view;
    Controllers::MessageController& _messageController;
    DatePicker _dayDatePicker;
    DatePicker _monthDatePicker;
    DatePicker _yearDatePicker;
    quorrel::clock::Lifetime _lifetime;
};

} // namespace quorrel::editor
