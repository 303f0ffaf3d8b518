#pragma once
// The date picker's view: a panel with three wheels (day, month, year), a confirm button and a back
// button. Each wheel is a scroll view (its position, 0 at the top of its entries and 1 at the
// bottom, measured at the wheel's centre line) and the list of its entries, texts whose font size
// shows which one is selected. The year entries are YearEntry texts, each with its offset from the
// current year.
//
// Elements only (docs/views.md); DatePickerManager drives them. Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::editor {

// A year entry: when the picker starts, its text becomes the current local year plus YearIncrease.
class YearEntry : public quorrel::ui::Text { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Elements belong to the main screen")
    Q_PROPERTY(int YearIncrease READ yearIncrease CONSTANT)

public:
    YearEntry(const QString& name, int yearIncrease, QObject* parent = nullptr)
        : Text(name, parent), _yearIncrease(yearIncrease)
    {
    }
    [[nodiscard]] int yearIncrease() const { return _yearIncrease; }

private:
    int _yearIncrease;
};

class DatePickerView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelDatePicker)
    QUORREL_VIEW_ELEMENT(Panel, PanelDatePickerCard)
    QUORREL_VIEW_ELEMENT(Text, TextDatePickerTitle)
    QUORREL_VIEW_ELEMENT(ScrollView, _dayDatePicker)
    QUORREL_VIEW_ELEMENT(ItemList, _dayContent)
    QUORREL_VIEW_ELEMENT(ScrollView, _monthDatePicker)
    QUORREL_VIEW_ELEMENT(ItemList, _monthContent)
    QUORREL_VIEW_ELEMENT(ScrollView, _yearDatePicker)
    QUORREL_VIEW_ELEMENT(ItemList, _yearContent)
    QUORREL_VIEW_ELEMENT(Button, _btBack)
    QUORREL_VIEW_ELEMENT(Button, _btConfirm)

public:
    // The year wheel's offsets: the current year and the next two.
    static constexpr int kYearIncreases[] = {0, 1, 2};
    static constexpr int kUnselectedFontSize = 50;
    static constexpr int kSelectedFontSize = 100;

    explicit DatePickerView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

signals:
    // A date was confirmed and handed to the opener, just before the picker hides. The field that
    // opened the picker tells by it a picked date from a picker closed without one (the same date
    // as before included).
    void dateConfirmed(const QString& date);

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::editor
