#pragma once
// Checks of what a rendered view offers people, run on every view the design tests show: each
// control and row that takes input is named for assistive technology, each text reads against
// what is drawn under it, and on a wide window the content keeps to a readable column.

#include <QString>
#include <QStringList>

class QQuickWindow;

namespace quorrel::design::checks {

// The interactive items (pointer handlers, mouse areas, editable or selectable texts, list rows)
// that are shown and enabled but have no accessible role or name, one line each.
QStringList unnamedControls(QQuickWindow& window);

// The shown texts whose contrast against the pixels beneath them is under 4.5:1 (3:1 for large
// text), one line each with the ratio. Texts of disabled controls and texts drawn over by
// something else are not judged.
QStringList unreadableTexts(QQuickWindow& window);

// The shown texts and controls that leave the centred column of at most `columnWidth` logical
// pixels, one line each.
QStringList outsideTheColumn(QQuickWindow& window, double columnWidth);

} // namespace quorrel::design::checks
