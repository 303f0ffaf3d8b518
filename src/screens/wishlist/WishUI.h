#pragma once
// WishUI: one row of a wish list: the wish's text (elided in the row), the host of its link, its
// price, a touch that shows it whole, and on one's own list the buttons that move it up or down.
// Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <string>

namespace quorrel::wishlist {

class WishUI : public quorrel::ui::Element {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Items belong to their list")
    Q_PROPERTY(quorrel::ui::Text* TextWish MEMBER TextWish CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* TextWishHost MEMBER TextWishHost CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* TextWishPrice MEMBER TextWishPrice CONSTANT)
    Q_PROPERTY(quorrel::ui::Button* BtWish MEMBER BtWish CONSTANT)
    Q_PROPERTY(quorrel::ui::Button* BtWishUp MEMBER BtWishUp CONSTANT)
    Q_PROPERTY(quorrel::ui::Button* BtWishDown MEMBER BtWishDown CONSTANT)
    Q_PROPERTY(quorrel::ui::Image* card READ card CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* ink READ ink CONSTANT)

public:
    // `card` and `ink` are the list view's themed look; they outlive the item.
    WishUI(quorrel::ui::Image* card, quorrel::ui::Text* ink, QObject* parent = nullptr);

    quorrel::ui::Text* TextWish;
    quorrel::ui::Text* TextWishHost;
    quorrel::ui::Text* TextWishPrice;
    quorrel::ui::Button* BtWish;
    quorrel::ui::Button* BtWishUp;
    quorrel::ui::Button* BtWishDown;

    // The key of the wish shown.
    std::string key;

    [[nodiscard]] quorrel::ui::Image* card() const { return _card; }
    [[nodiscard]] quorrel::ui::Text* ink() const { return _ink; }

private:
    QPointer<quorrel::ui::Image> _card;
    QPointer<quorrel::ui::Text> _ink;
};

// One member whose list can be read (before the draw): a button with their name.
class WishOwnerUI : public quorrel::ui::Element {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Items belong to their list")
    Q_PROPERTY(quorrel::ui::Button* BtWishOwner MEMBER BtWishOwner CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* ink READ ink CONSTANT)

public:
    // `ink` is the list view's themed writing colour; it outlives the item.
    explicit WishOwnerUI(quorrel::ui::Text* ink, QObject* parent = nullptr);

    quorrel::ui::Button* BtWishOwner;
    std::string idUser;

    [[nodiscard]] quorrel::ui::Text* ink() const { return _ink; }

private:
    QPointer<quorrel::ui::Text> _ink;
};

} // namespace quorrel::wishlist
