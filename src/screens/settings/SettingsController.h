#pragma once
// The settings and information panels of the main menu: the theme choice with its marked buttons,
// the language choice (Spanish or English, applied at once and stored), the desktop notifications'
// switch (the "notifications" preference), the outside links, the help tour from the information
// panel, and the tour's first opening 1 second after the group list is first shown.
//
// These are operations of the main screens; this controller holds them beside Manager, with the
// views it acts on. `activeUI` is Manager's home view.
// Use on the main thread only.

#include "platform/clock/Lifetime.h"
#include "platform/config/AppConfig.h"
#include "presentation/ThemeChangeEvent.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

class ThemeManager;
namespace Controllers {
class MessageController;
}
namespace quorrel::clock {
class Clock;
}
namespace quorrel::preferences {
class PreferencesStore;
}
namespace quorrel::presentation {
class HelpManager;
class LanguageManager;
} // namespace quorrel::presentation
namespace quorrel::screens {
class HomeView;
}
namespace quorrel::ui {
class Button;
}

namespace quorrel::settings {

class InfoView;
class SettingsView;

class SettingsController {
public:
    static constexpr double kLaunchHelpSeconds = 1.0;

    struct Companions {
        SettingsView& settings;
        InfoView& info;
        quorrel::screens::HomeView& home;
        ThemeManager& themeManager;
        quorrel::presentation::ThemeChangeEvent& themeChanged; // Manager::OnClickedTheme
        quorrel::preferences::PreferencesStore& preferences;
        quorrel::presentation::LanguageManager& language;
        Controllers::MessageController& messageController;
        quorrel::presentation::HelpManager& helpManager;
        quorrel::clock::Clock& clock;
        std::function<void()> activeUI;
        quorrel::config::InfoLinks links;
    };

    // Wires the panels' buttons and marks the theme buttons.
    explicit SettingsController(Companions companions);
    ~SettingsController();
    SettingsController(const SettingsController&) = delete;
    SettingsController& operator=(const SettingsController&) = delete;

    void ShowAjustes();
    void ShowMoreInfo();
    void SetCurrentTheme(const QString& uidTheme);
    void SetAjustesButtons();
    void SetUIButton(quorrel::ui::Button& bt, bool enabled);
    // The app speaks `code` ("es", "en") from now on; the current language's button is not pressable.
    void SetLanguage(const QString& code);
    void SetLanguageButtons();
    void ShowHelp();
    // The group list was shown: on the first run, the tour opens 1 second later.
    void GroupsShown();

    // The address a link button opens; the store's is built from the details link and the package id.
    [[nodiscard]] QUrl StoreAddress() const;
    // An address only a phone opens (none, a store's market: link, an Android package): its
    // button is hidden.
    [[nodiscard]] static bool IsPhoneOnlyAddress(const std::string& address);

private:
    [[nodiscard]] QCoro::Task<> LaunchHelp();
    void WireButtons();

    SettingsView& _settings;
    InfoView& _info;
    quorrel::screens::HomeView& _home;
    ThemeManager& _themeManager;
    quorrel::presentation::ThemeChangeEvent& _themeChanged;
    quorrel::preferences::PreferencesStore& _preferences;
    quorrel::presentation::LanguageManager& _language;
    Controllers::MessageController& _messageController;
    quorrel::presentation::HelpManager& _helpManager;
    quorrel::clock::Clock& _clock;
    std::function<void()> _activeUI;
    quorrel::config::InfoLinks _links;
    // One automatic opening at a time: the list shown twice within the second opens the tour once.
    bool _launchPending = false;
    quorrel::clock::Lifetime _lifetime;
};

} // namespace quorrel::settings
