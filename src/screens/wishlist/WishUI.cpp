/*
 * Builds the rows of the wish list screens: each constructor creates its child texts and buttons
 * under fixed names and keeps the list view's look.
 */
#include "WishUI.h"

namespace quorrel::wishlist {

using quorrel::ui::Button;
using quorrel::ui::Text;

// `card` and `ink` are held in QPointers, so their getters return null once those objects are
// destroyed.
WishUI::WishUI(quorrel::ui::Image* card, quorrel::ui::Text* ink, QObject* parent)
    : Element(QStringLiteral("WishUI"), parent), TextWish(new Text(QStringLiteral("TextWish"), this)),
      TextWishHost(new Text(QStringLiteral("TextWishHost"), this)),
      TextWishPrice(new Text(QStringLiteral("TextWishPrice"), this)),
      BtWish(new Button(QStringLiteral("BtWish"), this, true, Button::Label::None)),
      BtWishUp(new Button(QStringLiteral("BtWishUp"), this, false, Button::Label::None)),
      BtWishDown(new Button(QStringLiteral("BtWishDown"), this, false, Button::Label::None)), _card(card), _ink(ink)
{
}

WishOwnerUI::WishOwnerUI(quorrel::ui::Text* ink, QObject* parent)
    : Element(QStringLiteral("WishOwnerUI"), parent), BtWishOwner(new Button(QStringLiteral("BtWishOwner"), this)),
      _ink(ink)
{
}

} // namespace quorrel::wishlist
