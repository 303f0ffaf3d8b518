/*
 * Builds the picker's element tree once, in the constructor: the hidden panel, its card, the
 * wheels with their entries, and the two buttons. The wheels are filled before the theme list is
 * put together, because that list is made by walking the entries already in them. Nothing here
 * reacts to scrolling or clicks; the elements are left for the controllers to listen to and
 * change.
 */
#include "DatePickerView.h"

#include "platform/ui/DesignHelpers.h"

#include <QList>

namespace quorrel::editor {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;

namespace {

constexpr const char* kEntry = "entry";

// The entry's name is captured in its factory, so the template is set anew before each
// instantiate. Numbering starts at 1: the prefix "Day" with 31 texts gives Day1 to Day31, while
// the row positions run from 0 to 30.
void addEntries(ItemList& list, const QString& prefix, const QList<Wording>& texts)
{
    int index = 0;
    for (const Wording& text : texts) {
        const QString name = prefix + QString::number(++index);
        list.setTemplate(QString::fromLatin1(kEntry), [name] { return new Text(name); });
        auto* entry = qobject_cast<Text*>(list.instantiate(QString::fromLatin1(kEntry)));
        entry->setText(text);
        entry->setFontSize(DatePickerView::kUnselectedFontSize);
    }
}

} // namespace

DatePickerView::DatePickerView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DatePickerView"));
    // Only this outer panel is created hidden; the card and everything on it hang below it, so
    // showing or hiding the picker takes this one element.
    PanelDatePicker = new Panel("PanelDatePicker", this, hidden);
    PanelDatePickerCard = new Panel("PanelDatePickerCard", PanelDatePicker);
    TextDatePickerTitle =
        textWith(new Text("TextDatePickerTitle", PanelDatePickerCard), wording("DatePickerView", "Elige una fecha"));
    _dayDatePicker = new ScrollView("_dayDatePicker", PanelDatePickerCard);
    _dayContent = new ItemList("_dayContent", _dayDatePicker);
    _monthDatePicker = new ScrollView("_monthDatePicker", PanelDatePickerCard);
    _monthContent = new ItemList("_monthContent", _monthDatePicker);
    _yearDatePicker = new ScrollView("_yearDatePicker", PanelDatePickerCard);
    _yearContent = new ItemList("_yearContent", _yearDatePicker);
    _btBack = buttonWith(new Button("_btBack", PanelDatePickerCard), wording("DatePickerView", "Volver"));
    _btConfirm = buttonWith(new Button("_btConfirm", PanelDatePickerCard), wording("DatePickerView", "Aceptar"));

    // The day wheel offers 31 days whatever the month, so a choice such as 31/02 can be made.
    // CheckInputData in the wizard refuses it later as no day of the calendar.
    QList<Wording> days;
    for (int day = 1; day <= 31; ++day)
        days << Wording::plain(QString::number(day));
    addEntries(*_dayContent, QStringLiteral("Day"), days);
    // Only the month wheel's index is read, so its entries may be names.
    addEntries(*_monthContent, QStringLiteral("Month"),
               {wording("DatePickerView", "enero"), wording("DatePickerView", "febrero"),
                wording("DatePickerView", "marzo"), wording("DatePickerView", "abril"),
                wording("DatePickerView", "mayo"), wording("DatePickerView", "junio"),
                wording("DatePickerView", "julio"), wording("DatePickerView", "agosto"),
                wording("DatePickerView", "septiembre"), wording("DatePickerView", "octubre"),
                wording("DatePickerView", "noviembre"), wording("DatePickerView", "diciembre")});
    int index = 0;
    // A year entry gets only its offset here, not its text, which depends on the current date.
    // DatePickerYear::Start writes it: in 2030 the offsets 0, 1 and 2 read 2030, 2031 and 2032.
    for (int increase : kYearIncreases) {
        const QString name = QStringLiteral("Year") + QString::number(++index);
        _yearContent->setTemplate(QStringLiteral("year"), [name, increase] { return new YearEntry(name, increase); });
        auto* entry = qobject_cast<Text*>(_yearContent->instantiate(QStringLiteral("year")));
        entry->setFontSize(kUnselectedFontSize);
    }

    // The entries follow the theme too (the wheels draw them in their own colour).
    for (ItemList* wheel : {_dayContent, _monthContent, _yearContent})
        for (int row = 0; row < wheel->count(); ++row)
            _design.themedElements.push_back({wheel->itemAt<Text>(row), ThemeDetailObject::MAIN_FONT});
    // Appended after the 46 wheel entries (31 days, 12 months, 3 years) collected by the loop
    // above.
    _design.themedElements.insert(_design.themedElements.end(),
                                  {
                                      {PanelDatePicker, ThemeDetailObject::ALPHA_NOT_FULLY},
                                      {PanelDatePickerCard, ThemeDetailObject::MAIN_BACKGROUND2},
                                      {TextDatePickerTitle, ThemeDetailObject::MAIN_FONT},
                                      {_btBack, ThemeDetailObject::BUTTON},
                                      {_btConfirm, ThemeDetailObject::BUTTON},
                                  });
}

} // namespace quorrel::editor
