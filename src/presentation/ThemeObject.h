#pragma once
// Makes one screen element follow the theme: it applies its slot's colours and picture when the
// element first runs (Start), on every theme change it registered for (OnEnable), and after
// SetDetail.
//
// What a slot changes: backgrounds (0, 2, 3, 5, 10), BUTTON_WITHOUT_TEXT (8) and ALPHA_NOT_FULLY (9)
// colour the element's image; fonts (1, 4, 6) colour its rich text, else its plain text, else its
// image; BUTTON (7) colours the image and, when the element has exactly one child and that child is
// a plain text, that text with the second colour; IMAGE_BACKGROUND (11) shows the theme's picture
// (alpha 1) or hides the image (alpha 0) when the theme has none.
// A destroyed element is left alone; destroying the ThemeObject removes its registrations.
// Use on the main thread only.

#include "platform/clock/Lifetime.h"
#include "presentation/ThemeChangeEvent.h"
#include "presentation/ThemeDetailObject.h"

#include <QPointer>

#include <vector>

class ThemeManager;

namespace quorrel::clock {
class Clock;
}
namespace quorrel::ui {
class Element;
}

class ThemeObject {
public:
    ThemeObject(quorrel::ui::Element& element, Scriptables::ThemeDetailObject detail, ThemeManager& themeManager,
                quorrel::presentation::ThemeChangeEvent& themeChanged, quorrel::clock::Clock& clock);
    ~ThemeObject();
    ThemeObject(const ThemeObject&) = delete;
    ThemeObject& operator=(const ThemeObject&) = delete;

    // The element was enabled: registers SetTheme with the theme-change event (once per call).
    void OnEnable();
    // The element's first run.
    void Start() { SetUIFromTheme(); }
    // The theme changed: applies it if the element still exists.
    void SetTheme();
    void SetUIFromTheme();
    // At the end of the current frame: changes the slot and applies it.
    void SetDetail(Scriptables::ThemeDetailObject newDetail);

    [[nodiscard]] Scriptables::ThemeDetailObject detail() const { return _detail; }

private:
    void applyBackground();

    QPointer<quorrel::ui::Element> _element;
    Scriptables::ThemeDetailObject _detail;
    ThemeManager& _themeManager;
    quorrel::presentation::ThemeChangeEvent& _themeChanged;
    quorrel::clock::Clock& _clock;
    std::vector<quorrel::presentation::ThemeChangeEvent::Subscription> _subscriptions;
    quorrel::clock::Lifetime _lifetime; // lets a pending SetDetail see our end
};
