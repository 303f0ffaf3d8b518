/*
 * Turns the typed texts of a wish into a checked WishItem, and a list node from the tree into
 * sorted wishes. CheckWish returns either a wish or a refusal, and the first rule broken decides
 * which. WishesFromTree drops single unreadable entries, not the whole list.
 */
#include "backend/WishList.h"

#include "common/Log.h"
#include "records/JsonForm.h"

#include <QUrl>

#include <algorithm>

namespace quorrel::backend::wishes {

namespace {

// Counts code points, not UTF-16 units: an emoji that takes two units in a QString counts as one
// character.
qsizetype characters(const QString& text) { return text.toUcs4().size(); }

} // namespace

WishCheck CheckWish(const QString& text, const QString& link, const QString& price)
{
    const QString wishText = text.trimmed();
    const QString wishLink = link.trimmed();
    const QString wishPrice = price.trimmed();
    if (wishText.isEmpty())
        return {std::nullopt, kEmptyText};
    if (characters(wishText) > kMaxTextLength)
        return {std::nullopt, kTextTooLong};
    if (characters(wishPrice) > kMaxPriceLength)
        return {std::nullopt, kPriceTooLong};
    WishItem wish{wishText.toStdString(), {}, wishPrice.toStdString(), 0};
    if (!wishLink.isEmpty()) {
        const QUrl url(wishLink, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            || url.host().isEmpty())
            return {std::nullopt, kBadLink};
        wish.Link = url.toString(QUrl::FullyEncoded).toStdString();
        // Measured after encoding, which lengthens the text: "é" becomes "%C3%A9", six bytes.
        if (wish.Link.size() > static_cast<std::size_t>(kMaxLinkLength))
            return {std::nullopt, kBadLink};
    }
    return {wish, {}};
}

QString LinkHost(const std::string& link)
{
    if (link.empty())
        return {};
    return QUrl(QString::fromStdString(link)).host();
}

std::vector<StoredWish> WishesFromTree(const nlohmann::json& list, const std::string& where)
{
    std::vector<StoredWish> wishes;
    if (!list.is_object())
        return wishes;
    for (const auto& [key, value] : list.items()) {
        try {
            wishes.push_back({key, quorrel::records::WishItemFromJsonValue(value)});
        } catch (const quorrel::records::JsonFormError& error) {
            quorrel::log::error("Deseo " + key + " de " + where + " ilegible: " + error.what());
        }
    }
    std::stable_sort(wishes.begin(), wishes.end(), [](const StoredWish& a, const StoredWish& b) {
        // The key settles equal Order values: with Order 0 for both, "a" comes before "b" on every
        // device.
        return a.wish.Order != b.wish.Order ? a.wish.Order < b.wish.Order : a.key < b.key;
    });
    return wishes;
}

} // namespace quorrel::backend::wishes
