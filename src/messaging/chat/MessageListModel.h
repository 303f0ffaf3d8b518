#pragma once
// The rows of the open chat: message items and day separators, in display order, as a list model
// that QML renders with one delegate per `kind`.
//
// Order: message items by ascending sending time, equal times in the order they arrived; each day
// separator directly above the first message of its day (a message at 00:00:00 included); so the
// rows read the same whatever order the messages arrive in. A message whose time cannot be read
// comes after every other row, under no separator of its own, in arrival order.
//
// Each new row is inserted straight at its place (a binary search over the rows' order keys) and
// announced with beginInsertRows, so QML animates it and keeps what it shows; the model never
// resets. Rows are kept in blocks of a few hundred, so an insertion moves at most one block's rows
// and opening a long chat whose messages arrive in random order stays near-linear. Messages are indexed by id, so
// asking about a duplicate costs one hash lookup and a row is found by id in logarithmic time.
//
// Roles (names as QML sees them):
//   kind        Kind: MessageItem or DaySeparator (an int, for DelegateChooser)
//   messageId   the message's id (empty for a separator)
//   sender      the sender's name as the item shows it
//   text        a text message's plain text (its beginning while collapsed); a separator's label
//               ("Hoy" or "dd/MM/yyyy")
//   collapsed   a long text message showing its beginning ("Ver más" shows the rest)
//   sending     one's own message shown as it is sent, before the chat lists it
//   time        "HH:mm" (the stored text when unreadable)
//   own         sent by the signed-in user
//   audio       a voice message
//   system      a notice of the system sender (joins and leaves)
//   playing     a voice message is playing (its wave picture replaces the play button)
//   progress    played share of a voice message, 0..1
//   waveform    the whole waveform picture of a voice message (an image source; empty until painted)
//   waveformFilled  the progress picture, shown over it cut to `progress` of its width
//
// Use on the main thread only.

#include "messaging/chat/MessageItems.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <compare>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace quorrel::chat {

class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen owns its message list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Kind { MessageItem = 0, DaySeparator = 1 };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        MessageIdRole,
        SenderRole,
        TextRole,
        TimeRole,
        OwnRole,
        AudioRole,
        SystemRole,
        PlayingRole,
        ProgressRole,
        WaveformRole,
        WaveformFilledRole,
        CollapsedRole,
        SendingRole,
    };
    Q_ENUM(Role)

    explicit MessageListModel(QObject* parent = nullptr);
    ~MessageListModel() override;

    [[nodiscard]] bool HasMessage(const std::string& id) const { return _index.contains(id); }
    [[nodiscard]] bool HasDay(const QDate& day) const { return _days.contains(day.toJulianDay()); }
    [[nodiscard]] int count() const { return _count; }

    // Inserts a separator for the day of `day.GetDateTime()`; ignored when that day has one.
    void AddDay(MessageDayUI day);
    // Inserts a filled item at its place; ignored (false) when its id is already shown.
    bool AddMessage(MessageUI item);
    // The item of `message` shown while it was sent takes the listed record and stops sending;
    // false when no item of that id is sending.
    bool MarkSent(std::shared_ptr<const Message> message);
    // Takes away the item of `id` while it is sending (its send failed), and its day's separator
    // when no other message is under it; false when no item of `id` is sending.
    bool RemoveSending(const std::string& id);
    // Removes every row (one removal, not a reset).
    void Clear();

    // The row of a message, or -1.
    [[nodiscard]] int RowOf(const std::string& id) const;
    [[nodiscard]] Kind kindAt(int row) const;
    // The item or separator at `row`, or null when the row holds the other kind or is out of range.
    [[nodiscard]] const MessageUI* messageAt(int row) const;
    [[nodiscard]] const MessageDayUI* dayAt(int row) const;
    [[nodiscard]] const MessageUI* FindMessage(const std::string& id) const { return messageAt(RowOf(id)); }

    // Playback state of a voice message; false when no voice message has this id.
    bool ActivateSoundWaveImage(const std::string& id);
    bool DeactivateSoundWaveImage(const std::string& id);
    bool SetPlayedShare(const std::string& id, double share);
    bool SetWaveform(const std::string& id, const QString& baseSource, const QString& filledSource = {});
    // Shows the whole text of a collapsed message; false when no collapsed message has this id.
    bool Expand(const std::string& id);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    // Rows sort by this key: timed rows before untimed ones, then time, a day's separator before
    // its messages, then arrival.
    struct OrderKey {
        int untimed = 0;
        std::int64_t time = 0;
        int kindOrder = 0;
        std::uint64_t arrival = 0;
        auto operator<=>(const OrderKey&) const = default;
    };
    struct Row {
        OrderKey key;
        std::variant<MessageUI, MessageDayUI> content;
    };

    // Rows in order, in blocks; `_starts[i]` is the first row of block i.
    using Block = std::vector<std::unique_ptr<Row>>;
    struct Place {
        std::size_t block;
        std::size_t offset;
    };
    // Where a row of `key` stands or would go.
    [[nodiscard]] Place placeOf(const OrderKey& key) const;
    [[nodiscard]] Row* rowAt(int row) const;
    int insertAt(OrderKey key, std::variant<MessageUI, MessageDayUI> content);
    // Takes one row out of its block (the index and the days are the caller's).
    void eraseRow(int row);
    // Changes the message item of `id` when `applies` to it.
    template <typename Applies, typename Change>
    bool changeMessage(const std::string& id, Applies applies, Change change, QList<int> roles);
    template <typename Change>
    bool changeAudio(const std::string& id, Change change, QList<int> roles)
    {
        return changeMessage(
            id, [](const MessageUI& item) { return item.isAudio(); }, change, std::move(roles));
    }

    std::vector<Block> _blocks;
    std::vector<int> _starts;
    int _count = 0;
    std::unordered_map<std::string, OrderKey> _index; // message id -> its row's key
    std::unordered_set<std::int64_t> _days;           // Julian days that have a separator
    std::uint64_t _arrivals = 0;
};

} // namespace quorrel::chat
