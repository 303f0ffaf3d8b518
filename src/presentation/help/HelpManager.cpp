/*
 * Runs the help tour over the view's lists of tips and dots. `_index` holds the position; opening
 * and paging change it first and then have ActiveIndex redraw tips and dots. Closing is delayed,
 * so each opening takes a ticket, and a close hides the panel only while its own ticket is
 * current.
 */
#include "presentation/help/HelpManager.h"

#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "presentation/help/HelpView.h"

namespace quorrel::presentation {

using Scriptables::ThemeDetailObject;

void HelpIndexUI::SetActive(bool active)
{
    _themeObject.SetDetail(active ? ThemeDetailObject::MAIN_FONT : ThemeDetailObject::MAIN_BACKGROUND2);
}

HelpManager::HelpManager(HelpView& view, std::function<void()> activeUI, ThemeManager& themeManager,
                         ThemeChangeEvent& themeChanged, quorrel::clock::Clock& clock)
    : _view(view), _activeUI(std::move(activeUI)), _clock(clock), _animPanel(*view.AnimHelp)
{
    _view.PanelHelp->setVisible(false);
    _view.BtNextHelp->addListener(_lifetime, [this] { NextTip(); });
    _view.BtPreviousHelp->addListener(_lifetime, [this] { PreviuosTip(); });
    _view.BtBackHelp->addListener(_lifetime, [this] { HidePanel(); });

    _dotThemes.reserve(static_cast<std::size_t>(_view.dots().size()));
    _dots.reserve(static_cast<std::size_t>(_view.dots().size()));
    for (quorrel::ui::Image* dot : _view.dots()) {
        // Each theme object lives on the heap because its HelpIndexUI keeps a reference to it,
        // which must stay valid as the vector grows.
        auto& themeObject = *_dotThemes.emplace_back(std::make_unique<ThemeObject>(
            *dot, ThemeDetailObject::MAIN_BACKGROUND2, themeManager, themeChanged, clock));
        themeObject.OnEnable();
        themeObject.Start();
        _dots.emplace_back(themeObject);
    }
}

HelpManager::~HelpManager() { _lifetime.end(); }

int HelpManager::tipCount() const { return static_cast<int>(_view.tips().size()); }

void HelpManager::InitializeUI()
{
    // Taking a new ticket makes the one held by a close still waiting out of date.
    _opening = _openings.next();
    _view.PanelHelp->setVisible(true);
    _animPanel.setTrigger(QStringLiteral("show"));
    _index = 0;
    _view.BtPreviousHelp->setInteractable(false);
    _view.BtNextHelp->setInteractable(true);
    ActiveIndex(0);
}

// Only draws: `_index` stays as it is, so a direct call does not move where paging continues. An
// index outside the list hides every tip and unmarks every dot.
void HelpManager::ActiveIndex(int indexSelected)
{
    const auto& tips = _view.tips();
    for (int i = 0; i < tips.size(); ++i)
        tips[i]->setVisible(i == indexSelected);
    for (int i = 0; i < static_cast<int>(_dots.size()); ++i)
        _dots[static_cast<std::size_t>(i)].SetActive(i == indexSelected);
}

void HelpManager::NextTip()
{
    const int n = tipCount();
    // With no tips, n - 1 is -1 and index 0 already stops here.
    if (_index >= n - 1)
        return;
    ++_index;
    ActiveIndex(_index);
    // With three tips, stepping from index 1 to 2 gives 2 + 1 == 3, so the last tip disables the
    // button.
    if (_index + 1 == n)
        _view.BtNextHelp->setInteractable(false);
    _view.BtPreviousHelp->setInteractable(true);
}

void HelpManager::PreviuosTip()
{
    if (_index <= 0)
        return;
    --_index;
    ActiveIndex(_index);
    if (_index == 0)
        _view.BtPreviousHelp->setInteractable(false);
    _view.BtNextHelp->setInteractable(true);
}

void HelpManager::HidePanel()
{
    _animPanel.setTrigger(QStringLiteral("hide"));
    // Calling an empty std::function would throw, so the home view step is optional.
    if (_activeUI)
        _activeUI();
    // Whatever stops the closing routine, the tour it closes goes.
    quorrel::clock::startDetached(CloseHelp(_opening), QStringLiteral("CloseHelp"),
                                  [this, guard = _lifetime.guard(), opening = _opening] {
                                      // The guard is tested first because `_view` is reached
                                      // through `this`, which may be gone by then.
                                      if (guard.alive() && opening.current())
                                          _view.PanelHelp->setVisible(false);
                                  });
}

QCoro::Task<> HelpManager::CloseHelp(quorrel::clock::SupersedeCounter::Ticket opening)
{
    co_await _clock.seconds(kCloseSeconds, _lifetime);
    // Closed at 0 s and reopened at 0.4 s, the wait ends at 1 s with an old ticket and the new
    // tour stays up.
    if (opening.current())
        _view.PanelHelp->setVisible(false);
}

} // namespace quorrel::presentation
