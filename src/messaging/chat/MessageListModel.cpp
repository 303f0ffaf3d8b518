#include "messaging/chat/MessageListModel.h"

#include <algorithm>

namespace quorrel::chat {

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent) {}

MessageListModel::~MessageListModel() = default;

int MessageListModel::insertAt(OrderKey key, std::variant<MessageUI, MessageDayUI> content)
{
    const auto place = std::lower_bound(_rows.begin(), _rows.end(), key,
                                        [](const std::unique_ptr<Row>& row, const OrderKey& k) { return row->key < k; });
    const int row = static_cast<int>(place - _rows.begin());
    beginInsertRows({}, row, row);
    _rows.insert(place, std::make_unique<Row>(Row{key, std::move(content)}));
    endInsertRows();
    emit countChanged();
    return row;
}

void MessageListModel::AddDay(MessageDayUI day)
{
    const WallClockTime start = day.GetDateTime();
    if (!_days.insert(start.date.toJulianDay()).second)
        return;
    insertAt(OrderKey{0, start.orderKey(), 0, 0}, std::move(day));
}

bool MessageListModel::AddMessage(MessageUI item)
{
    if (_index.contains(item.id()))
        return false;
    const auto& time = item.GetMessageDateTime();
    const OrderKey key{time ? 0 : 1, time ? time->orderKey() : 0, 1, ++_arrivals};
    _index.emplace(item.id(), key);
    insertAt(key, std::move(item));
    return true;
}

void MessageListModel::Clear()
{
    if (_rows.empty())
        return;
    beginRemoveRows({}, 0, count() - 1);
    _rows.clear();
    _index.clear();
    _days.clear();
    endRemoveRows();
    emit countChanged();
}

int MessageListModel::RowOf(const std::string& id) const
{
    const auto found = _index.find(id);
    if (found == _index.end())
        return -1;
    const auto place =
        std::lower_bound(_rows.begin(), _rows.end(), found->second,
                         [](const std::unique_ptr<Row>& row, const OrderKey& k) { return row->key < k; });
    return place != _rows.end() && (*place)->key == found->second ? static_cast<int>(place - _rows.begin()) : -1;
}

MessageListModel::Kind MessageListModel::kindAt(int row) const
{
    return dayAt(row) ? DaySeparator : MessageItem;
}

const MessageUI* MessageListModel::messageAt(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    return std::get_if<MessageUI>(&_rows[static_cast<std::size_t>(row)]->content);
}

const MessageDayUI* MessageListModel::dayAt(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    return std::get_if<MessageDayUI>(&_rows[static_cast<std::size_t>(row)]->content);
}

template <typename Change>
bool MessageListModel::changeMessage(const std::string& id, Change change, QList<int> roles)
{
    const int row = RowOf(id);
    auto* item = row < 0 ? nullptr : std::get_if<MessageUI>(&_rows[static_cast<std::size_t>(row)]->content);
    if (!item || !item->isAudio())
        return false;
    change(*item);
    emit dataChanged(index(row), index(row), roles);
    return true;
}

bool MessageListModel::ActivateSoundWaveImage(const std::string& id)
{
    return changeMessage(id, [](MessageUI& item) { item.ActivateSoundWaveImage(); }, {PlayingRole});
}

bool MessageListModel::DeactivateSoundWaveImage(const std::string& id)
{
    return changeMessage(id, [](MessageUI& item) { item.DeactivateSoundWaveImage(); }, {PlayingRole});
}

bool MessageListModel::SetPlayedShare(const std::string& id, double share)
{
    return changeMessage(
        id, [share](MessageUI& item) { item.SoundWaveImageFilled = std::clamp(share, 0.0, 1.0); }, {ProgressRole});
}

bool MessageListModel::SetWaveform(const std::string& id, const QString& baseSource, const QString& filledSource)
{
    return changeMessage(
        id,
        [&](MessageUI& item) {
            item.waveform = baseSource;
            item.waveformFilled = filledSource;
        },
        {WaveformRole, WaveformFilledRole});
}

int MessageListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    if (role == KindRole)
        return static_cast<int>(kindAt(row));
    if (const MessageDayUI* day = dayAt(row)) {
        switch (role) {
        case TextRole:
        case Qt::DisplayRole:
            return day->text();
        case MessageIdRole:
        case SenderRole:
        case TimeRole:
            return QString();
        case OwnRole:
        case AudioRole:
        case SystemRole:
        case PlayingRole:
            return false;
        case ProgressRole:
            return 0.0;
        case WaveformRole:
        case WaveformFilledRole:
            return QString();
        default:
            return {};
        }
    }
    const MessageUI& item = *messageAt(row);
    switch (role) {
    case MessageIdRole:
        return QString::fromStdString(item.id());
    case SenderRole:
        return item.Sender;
    case TextRole:
    case Qt::DisplayRole:
        return item.TextMessage;
    case TimeRole:
        return item.DateTime;
    case OwnRole:
        return item.own;
    case AudioRole:
        return item.isAudio();
    case SystemRole:
        return item.isSystem();
    case PlayingRole:
        return item.SoundWaveImage;
    case ProgressRole:
        return item.SoundWaveImageFilled;
    case WaveformRole:
        return item.waveform;
    case WaveformFilledRole:
        return item.waveformFilled;
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {
        {KindRole, "kind"},       {MessageIdRole, "messageId"}, {SenderRole, "sender"},
        {TextRole, "text"},       {TimeRole, "time"},           {OwnRole, "own"},
        {AudioRole, "audio"},     {SystemRole, "system"},       {PlayingRole, "playing"},
        {ProgressRole, "progress"}, {WaveformRole, "waveform"},
        {WaveformFilledRole, "waveformFilled"},
    };
}

} // namespace quorrel::chat
