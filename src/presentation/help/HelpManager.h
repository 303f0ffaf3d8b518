#pragma once
// The help tour: opens on its first tip, pages forward and back with the dots marking the tip shown,
// and closes with its "hide" animation, the home view showing behind it at once.
//
// Each dot follows the theme through its own ThemeObject (HelpIndexUI): the marked dot takes the
// theme's main text colour (MAIN_FONT), the others its second background (MAIN_BACKGROUND2), in
// every theme and after every theme change. Paging past either end does nothing.
// Use on the main thread only.

#include "platform/clock/Lifetime.h"
#include "platform/clock/Supersede.h"
#include "presentation/ThemeChangeEvent.h"
#include "presentation/ThemeObject.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ThemeManager;
namespace quorrel::clock {
class Clock;
}
namespace quorrel::ui {
class Animator;
}

namespace quorrel::presentation {

class HelpView;

// One index dot: marks or unmarks it through its theme object.
class HelpIndexUI {
public:
    explicit HelpIndexUI(ThemeObject& themeObject) : _themeObject(themeObject) {}
    void SetActive(bool active);

private:
    ThemeObject& _themeObject;
};

class HelpManager {
public:
    static constexpr double kCloseSeconds = 1.0;

    // `activeUI` shows the home view (the screen controller's ActiveUI).
    HelpManager(HelpView& view, std::function<void()> activeUI, ThemeManager& themeManager,
                ThemeChangeEvent& themeChanged, quorrel::clock::Clock& clock);
    ~HelpManager();
    HelpManager(const HelpManager&) = delete;
    HelpManager& operator=(const HelpManager&) = delete;

    // Opens the tour on its first tip.
    void InitializeUI();
    void NextTip();
    void PreviuosTip();
    // Closes the tour: "hide", the home view at once, the panel hidden 1 second later.
    void HidePanel();
    // Shows the tip at `indexSelected` and marks its dot.
    void ActiveIndex(int indexSelected);

    [[nodiscard]] int index() const { return _index; }
    [[nodiscard]] const std::vector<HelpIndexUI>& dots() const { return _dots; }

private:
    [[nodiscard]] QCoro::Task<> CloseHelp(quorrel::clock::SupersedeCounter::Ticket opening);
    [[nodiscard]] int tipCount() const;

    HelpView& _view;
    std::function<void()> _activeUI; // the Manager on the same screen
    quorrel::clock::Clock& _clock;
    quorrel::ui::Animator& _animPanel;
    int _index = 0;
    // A close that is still waiting when the tour is opened again must not hide the new opening.
    quorrel::clock::SupersedeCounter _openings;
    quorrel::clock::SupersedeCounter::Ticket _opening;
    std::vector<std::unique_ptr<ThemeObject>> _dotThemes;
    std::vector<HelpIndexUI> _dots;
    quorrel::clock::Lifetime _lifetime;
};

} // namespace quorrel::presentation
