#pragma once
// What a wish list holds and how a typed wish becomes a stored one. Pure functions, thread-safe.

#include "records/WishItem.h"

#include <QCoreApplication> // QT_TRANSLATE_NOOP: the texts reach people through notices
#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace quorrel::backend::wishes {

inline constexpr int kMaxTextLength = 200;  // characters
inline constexpr int kMaxPriceLength = 40;  // characters
inline constexpr int kMaxLinkLength = 2048; // bytes of the stored address
inline constexpr std::size_t kMaxWishes = 50;

inline constexpr const char* kEmptyText = QT_TRANSLATE_NOOP("Notices", "Escribe qué te gustaría recibir");
inline constexpr const char* kTextTooLong =
    QT_TRANSLATE_NOOP("Notices", "El deseo puede tener como mucho 200 caracteres");
inline constexpr const char* kBadLink =
    QT_TRANSLATE_NOOP("Notices", "El enlace debe ser una dirección web que empiece por http:// o https://");
inline constexpr const char* kPriceTooLong =
    QT_TRANSLATE_NOOP("Notices", "El precio puede tener como mucho 40 caracteres");
inline constexpr const char* kListFull = QT_TRANSLATE_NOOP("Notices", "Tu lista ya tiene 50 deseos");

// One wish with its key under wishlists/{groupId}/{userId}.
struct StoredWish {
    std::string key;
    WishItem wish;

    bool operator==(const StoredWish&) const = default;
};

// The typed wish as it is stored (texts trimmed, the link in its normal form), or why not.
struct WishCheck {
    std::optional<WishItem> wish;
    std::string refusal;
};
[[nodiscard]] WishCheck CheckWish(const QString& text, const QString& link, const QString& price);

// The host a row shows for a stored link ("www.example.com"); empty when there is no link.
[[nodiscard]] QString LinkHost(const std::string& link);

// The wishes of a list node as the tree gives it, by Order and then key. Unreadable entries are
// left out with an error line naming `where`.
[[nodiscard]] std::vector<StoredWish> WishesFromTree(const nlohmann::json& list, const std::string& where);

} // namespace quorrel::backend::wishes
