/*
 * Paints one screen element from the current theme. The first run, a theme change and a delayed
 * slot change all end in SetUIFromTheme, which looks up the value for the current slot and picks
 * what to colour by slot and by the parts the element has. The theme is read afresh each time and
 * nothing of it is kept, so the manager must already hold the new theme when the change event
 * fires.
 */
#include "presentation/ThemeObject.h"

#include "common/Log.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/ThemeManager.h"

using Scriptables::ThemeDetailObject;

ThemeObject::ThemeObject(quorrel::ui::Element& element, ThemeDetailObject detail, ThemeManager& themeManager,
                         quorrel::presentation::ThemeChangeEvent& themeChanged, quorrel::clock::Clock& clock)
    : _element(&element), _detail(detail), _themeManager(themeManager), _themeChanged(themeChanged), _clock(clock)
{
}

ThemeObject::~ThemeObject()
{
    // The event outlives screens; a callback into a destroyed ThemeObject would be a crash.
    for (const auto subscription : _subscriptions)
        _themeChanged.Unsubscribe(subscription);
}

void ThemeObject::OnEnable()
{
    // The callback captures this, so its subscription is kept for the destructor to remove. A
    // second call adds a second one, and a single change then paints twice.
    _subscriptions.push_back(_themeChanged.Subscribe([this] { SetTheme(); }));
}

void ThemeObject::SetTheme()
{
    if (_element)
        SetUIFromTheme();
}

void ThemeObject::SetDetail(ThemeDetailObject newDetail)
{
    // The guard is tested before any member is touched, since this object may be destroyed before
    // the frame ends. Until then detail() still returns the old slot.
    _clock.scheduleEndOfFrame([this, alive = _lifetime.guard(), newDetail] {
        if (alive.expired())
            return;
        _detail = newDetail;
        SetUIFromTheme();
    });
}

void ThemeObject::applyBackground()
{
    // Relies on SetUIFromTheme having checked _element, which is used here without a test.
    const Scriptables::ThemeDetail* d = _themeManager.GetDetail(_detail);
    quorrel::ui::Image* image = _element->image();
    if (d && image) {
        image->setColor(d->color);
        return;
    }
    // The missing theme value is reported first, so when the image is missing too, only the theme
    // is named.
    const QString problem = d ? QStringLiteral("the element has no image")
                              : QStringLiteral("the theme gives no value for slot %1").arg(static_cast<int>(_detail));
    const QObject* parent = _element->parent();
    quorrel::log::error("Excepción:" + problem.toStdString() + " - Object:" + _element->objectName().toStdString()
                        + " - Parent:" + (parent ? parent->objectName().toStdString() : std::string()));
}

void ThemeObject::SetUIFromTheme()
{
    if (!_element)
        return;
    quorrel::ui::Element& element = *_element;
    const Scriptables::ThemeDetail* d = _themeManager.GetDetail(_detail);
    // Without a theme value, fonts and buttons keep their present colours silently, the
    // backgrounds log an error, and IMAGE_BACKGROUND hides its image.
    switch (_detail) {
    case ThemeDetailObject::HEADER_BACKGROUND:
    case ThemeDetailObject::MAIN_BACKGROUND:
    case ThemeDetailObject::MAIN_BACKGROUND2:
    case ThemeDetailObject::MENU_BACKGROUND:
    case ThemeDetailObject::CHAT_MESSAGE_BACKGROUND: applyBackground(); return;
    case ThemeDetailObject::HEADER_FONT:
    case ThemeDetailObject::MAIN_FONT:
    case ThemeDetailObject::MENU_FONT:
        if (!d)
            return;
        if (auto* rich = element.richText())
            rich->setColor(d->color);
        else if (auto* plain = element.plainText())
            plain->setColor(d->color);
        else if (auto* image = element.image())
            image->setColor(d->color);
        return;
    case ThemeDetailObject::BUTTON: {
        if (!d)
            return;
        if (auto* image = element.image())
            image->setColor(d->color);
        const auto children = element.childElements();
        // With two children, such as a label and an icon, neither is recoloured.
        if (children.size() == 1)
            if (auto* label = children.front()->plainText())
                label->setColor(d->color2);
        return;
    }
    case ThemeDetailObject::BUTTON_WITHOUT_TEXT:
    case ThemeDetailObject::ALPHA_NOT_FULLY:
        if (d)
            if (auto* image = element.image())
                image->setColor(d->color);
        return;
    case ThemeDetailObject::IMAGE_BACKGROUND: {
        auto* image = element.image();
        if (!image)
            return;
        // Starting from the present colour keeps the image's tint: only alpha changes, so 1 brings
        // back a picture that an earlier theme hid with 0.
        QColor color = image->color();
        if (d) {
            quorrel::log::debug("IMAGE_BACKGROUND NOT NULL");
            image->setPicture(d->image);
            color.setAlphaF(1);
        } else {
            quorrel::log::debug("IMAGE_BACKGROUND NULL");
            color.setAlphaF(0);
        }
        image->setColor(color);
        return;
    }
    }
}
