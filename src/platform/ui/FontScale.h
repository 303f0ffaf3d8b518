#pragma once
// How much larger than the design's sizes the platform asks text to be: the application font's
// size in pixels (its point size at the screen's logical dots per inch, which a desktop's text
// scaling raises) over that of a usual desktop font, 11 pt at 96 dpi; never below 1, so the
// design's sizes are the smallest. The QML Style multiplies every text size by `factor`;
// QT_SCALE_FACTOR scales the whole window besides, as Qt does for any app. Main thread only.

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::ui {

class FontScale : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double factor READ factor NOTIFY factorChanged)

public:
    explicit FontScale(QObject* parent = nullptr);

    [[nodiscard]] double factor() const { return _factor; }

    // The factor for an application font shown at `logicalDpi`.
    [[nodiscard]] static double factorFor(const QFont& font, double logicalDpi);

signals:
    void factorChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    double _factor = 1;
};

} // namespace quorrel::ui
