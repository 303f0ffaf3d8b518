/*
 * Connects the settings and information screens to the theme, the language, the notification
 * preference, the help and the web links. The constructor adds the listeners once and then paints
 * the theme and language buttons; a later press changes the setting first and repaints afterwards.
 * A separate path starts at GroupsShown, which opens the help tour after a delay on a first run.
 * Button listeners, the delay and its failure action are tied to _lifetime, which the destructor
 * ends.
 */
#include "screens/settings/SettingsController.h"

#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "platform/links/Links.h"
#include "platform/preferences/PreferencesStore.h"
#include "presentation/LanguageManager.h"
#include "presentation/MessageController.h"
#include "presentation/ThemeManager.h"
#include "presentation/help/HelpManager.h"
#include "screens/settings/InfoView.h"
#include "screens/settings/SettingsView.h"
#include "screens/views/HomeView.h"

namespace quorrel::settings {

namespace {
const QColor kEnabledBackground = Qt::white;
const QColor kEnabledLabel{50, 50, 50};
// The disabled pair marks the choice in force, whose button cannot be pressed again.
const QColor kDisabledBackground{92, 85, 85};
const QColor kDisabledLabel = Qt::white;

QUrl addressOf(const std::string& text) { return QUrl(QString::fromStdString(text)); }
} // namespace

SettingsController::SettingsController(Companions companions)
    : _settings(companions.settings), _info(companions.info), _home(companions.home),
      _themeManager(companions.themeManager), _themeChanged(companions.themeChanged),
      _preferences(companions.preferences), _language(companions.language),
      _messageController(companions.messageController), _helpManager(companions.helpManager), _clock(companions.clock),
      _activeUI(std::move(companions.activeUI)), _links(std::move(companions.links))
{
    WireButtons();
    SetAjustesButtons();
    SetLanguageButtons();
}

SettingsController::~SettingsController() { _lifetime.end(); }

void SettingsController::WireButtons()
{
    // Shared by both back buttons. _activeUI is checked at the press, so without one the press
    // does nothing.
    const auto home = [this] {
        if (_activeUI)
            _activeUI();
    };
    _home.BtAjustes->addListener(_lifetime, [this] { ShowAjustes(); });
    _settings.BtBackAjustes->addListener(_lifetime, home);
    _settings.BtThemeChristmas->addListener(_lifetime, [this] { SetCurrentTheme(QStringLiteral("christmas")); });
    _settings.BtThemeDark->addListener(_lifetime, [this] { SetCurrentTheme(QStringLiteral("dark")); });
    _settings.BtThemeLight->addListener(_lifetime, [this] { SetCurrentTheme(QStringLiteral("light")); });
    // Desktop notifications are on until turned off here.
    _settings.ToggleNotifications->setIsOnWithoutNotify(
        _preferences.integer(quorrel::preferences::kNotificationsKey).value_or(1) != 0);
    // Added after the stored choice is shown, which itself is set without notifying, so opening
    // the program writes nothing back. The value is stored as 1 or 0, and a missing key is read as
    // 1, meaning on.
    _settings.ToggleNotifications->addListener(
        _lifetime, [this](bool on) { _preferences.setInteger(quorrel::preferences::kNotificationsKey, on ? 1 : 0); });
    _settings.BtSpanish->addListener(_lifetime, [this] { SetLanguage(quorrel::presentation::kSpanish); });
    _settings.BtEnglish->addListener(_lifetime, [this] { SetLanguage(quorrel::presentation::kEnglish); });
    _home.BtMoreInfo->addListener(_lifetime, [this] { ShowMoreInfo(); });
    _info.BtBackInfo->addListener(_lifetime, home);

    // The member pointer says which field of _links to read. The inner listener copies it, because
    // this lambda's parameters are gone by the time the button is pressed.
    const auto link = [this](quorrel::ui::Button* button, std::string quorrel::config::InfoLinks::*address) {
        button->addListener(_lifetime,
                            [this, address] { quorrel::platform::links::OpenAddress(addressOf(_links.*address)); });
    };
    // The button's name speaks of terms of use, but its label and its address are those of the
    // privacy policy.
    link(_info.BtCondicionesUso, &quorrel::config::InfoLinks::privacyPolicy);
    link(_info.BtVideoTutorial, &quorrel::config::InfoLinks::videoTutorials);
    link(_info.BtDonaciones, &quorrel::config::InfoLinks::donations);
    link(_info.BtLinkPortfolio, &quorrel::config::InfoLinks::portfolio);
    link(_info.BtLinkUpdate, &quorrel::config::InfoLinks::latestPackage);
    // The store's address is made when the button is pressed.
    _info.BtValoracion->addListener(_lifetime, [this] { quorrel::platform::links::OpenAddress(StoreAddress()); });
    // This is a desktop build: a phone store or an Android package would open nothing useful here.
    _info.BtValoracion->setVisible(!IsPhoneOnlyAddress(_links.storeDetails));
    _info.BtLinkUpdate->setVisible(!IsPhoneOnlyAddress(_links.latestPackage));
    _info.BtAyuda->addListener(_lifetime, [this] { ShowHelp(); });
}

void SettingsController::ShowAjustes()
{
    _settings.PanelAjustes->setVisible(true);
    _home.PanelGroups->setVisible(false);
}

void SettingsController::ShowMoreInfo()
{
    _info.PanelInfo->setVisible(true);
    _home.PanelGroups->setVisible(false);
    _home.PanelMenu->setVisible(false);
}

void SettingsController::SetCurrentTheme(const QString& uidTheme)
{
    _themeManager.SetTheme(uidTheme);
    // SetAjustesButtons reads the theme from the preferences and not from uidTheme, so it has to
    // follow SetTheme. The event comes last, when the buttons have been repainted.
    SetAjustesButtons();
    _themeChanged.Raise();
}

void SettingsController::SetAjustesButtons()
{
    const auto theme = _preferences.text(quorrel::preferences::kThemeKey);
    if (!theme)
        return;
    quorrel::ui::Button* current = nullptr;
    if (*theme == QLatin1String("light"))
        current = _settings.BtThemeLight;
    else if (*theme == QLatin1String("dark"))
        current = _settings.BtThemeDark;
    else if (*theme == QLatin1String("christmas"))
        current = _settings.BtThemeChristmas;
    // A stored name that matches no button leaves all three as they are; going on would enable
    // every one of them and mark none.
    if (!current)
        return;
    // With "dark" stored, the light and christmas buttons are enabled and the dark one is
    // disabled.
    for (quorrel::ui::Button* button : {_settings.BtThemeLight, _settings.BtThemeDark, _settings.BtThemeChristmas})
        SetUIButton(*button, button != current);
}

void SettingsController::SetUIButton(quorrel::ui::Button& bt, bool enabled)
{
    bt.setInteractable(enabled);
    bt.background()->setColor(enabled ? kEnabledBackground : kDisabledBackground);
    // The label is the button's first child.
    const auto children = bt.childElements();
    // The cast gives null when the first child is not a Text; then only the background changes
    // colour.
    auto* label = children.isEmpty() ? nullptr : qobject_cast<quorrel::ui::Text*>(children.first());
    if (label)
        label->setColor(enabled ? kEnabledLabel : kDisabledLabel);
}

void SettingsController::SetLanguage(const QString& code)
{
    _language.SetLanguage(code);
    SetLanguageButtons();
}

void SettingsController::SetLanguageButtons()
{
    // Read back from the language manager instead of taken from the pressed button. With English
    // current, BtSpanish is enabled and BtEnglish disabled; any other language gives the reverse.
    const bool english = _language.current() == quorrel::presentation::kEnglish;
    SetUIButton(*_settings.BtSpanish, english);
    SetUIButton(*_settings.BtEnglish, !english);
}

void SettingsController::ShowHelp() { _helpManager.InitializeUI(); }

void SettingsController::GroupsShown()
{
    // The stored key stops the tour after its first showing, and _launchPending covers the delay
    // before that key is written, so showing the groups twice in quick succession starts one
    // launch.
    if (_preferences.has(quorrel::preferences::kFirstTimeKey) || _launchPending)
        return;
    // Set before the coroutine starts, because LaunchHelp and the failure action below both clear
    // it.
    _launchPending = true;
    // The first-run tour is offered again the next time the groups show.
    quorrel::clock::startDetached(LaunchHelp(), QStringLiteral("LaunchHelp"), [this, guard = _lifetime.guard()] {
        if (guard.alive())
            _launchPending = false;
    });
}

QCoro::Task<> SettingsController::LaunchHelp()
{
    // The wait receives _lifetime because the lines after it use members without any check of
    // their own.
    co_await _clock.seconds(kLaunchHelpSeconds, _lifetime);
    _launchPending = false;
    _helpManager.InitializeUI();
    // Written only once the tour has been opened: if an earlier step fails, the key stays absent
    // and GroupsShown can try again.
    _preferences.setInteger(quorrel::preferences::kFirstTimeKey, 1);
}

// True for an empty address, for the market scheme, and for a path ending in .apk in upper or
// lower case, such as "app.APK". Only the path is compared, so a query after the file name does
// not change the result.
bool SettingsController::IsPhoneOnlyAddress(const std::string& address)
{
    const QUrl url(QString::fromStdString(address));
    return address.empty() || url.scheme() == QStringLiteral("market")
        || url.path().endsWith(QStringLiteral(".apk"), Qt::CaseInsensitive);
}

QUrl SettingsController::StoreAddress() const
{
    // The id is appended directly, so storeDetails must end exactly where the id belongs. Encoding
    // keeps reserved characters inside the id: "a&b" becomes "a%26b", while letters, digits and
    // dots stay as they are.
    return QUrl(QString::fromStdString(_links.storeDetails)
                + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(_links.packageId))));
}

} // namespace quorrel::settings
