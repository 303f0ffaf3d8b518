/*
 * Keeps messages and day separators in one list sorted by key, cut into blocks so that an insert
 * or removal shifts pointers within one block and not the whole list. `_starts` holds the row
 * number of each block's first row, `_index` the key of each message id, and `_days` the days that
 * have a separator; all three must stay in step with `_blocks`. A lookup by id goes from the id to
 * its key, then to a block and offset, then to a row number. Editing a message keeps its key, so
 * its row stays in place.
 */
#include "messaging/chat/MessageListModel.h"

#include <algorithm>

namespace quorrel::chat {

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent) {}

MessageListModel::~MessageListModel() = default;

namespace {
// Rows per block: a split makes two of half this size.
constexpr std::size_t kBlockRows = 512;
} // namespace

// Two binary searches, over the blocks' last rows and then inside one block, find where `key` is
// or would go. No block may be empty, since `back()` is read; eraseRow keeps this rule by dropping
// emptied blocks. A key that falls between two blocks goes to the start of the later one.
MessageListModel::Place MessageListModel::placeOf(const OrderKey& key) const
{
    if (_blocks.empty())
        return {0, 0};
    // The first block whose last row is not before `key`; past every block: the end of the last.
    const auto block =
        std::partition_point(_blocks.begin(), _blocks.end(), [&key](const Block& b) { return b.back()->key < key; });
    if (block == _blocks.end())
        return {_blocks.size() - 1, _blocks.back().size()};
    const auto inBlock =
        std::lower_bound(block->begin(), block->end(), key,
                         [](const std::unique_ptr<Row>& row, const OrderKey& k) { return row->key < k; });
    return {static_cast<std::size_t>(block - _blocks.begin()), static_cast<std::size_t>(inBlock - block->begin())};
}

MessageListModel::Row* MessageListModel::rowAt(int row) const
{
    if (row < 0 || row >= _count)
        return nullptr;
    // The last start not above `row` marks its block: with starts 0, 256 and 513, row 300 is in
    // block 1 at offset 300 - 256 = 44.
    const auto block = std::upper_bound(_starts.begin(), _starts.end(), row) - 1;
    const auto b = static_cast<std::size_t>(block - _starts.begin());
    return _blocks[b][static_cast<std::size_t>(row - *block)].get();
}

int MessageListModel::insertAt(OrderKey key, std::variant<MessageUI, MessageDayUI> content)
{
    const Place place = placeOf(key);
    const int row = _blocks.empty() ? 0 : _starts[place.block] + static_cast<int>(place.offset);
    beginInsertRows({}, row, row);
    if (_blocks.empty()) {
        _blocks.emplace_back();
        _starts.push_back(0);
    }
    Block& block = _blocks[place.block];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(place.offset),
                 std::make_unique<Row>(Row{key, std::move(content)}));
    // A block reaching 513 rows keeps 256 and passes 257 to a new block behind it. Only pointers
    // move, so the Row objects keep their addresses.
    if (block.size() > kBlockRows) {
        Block upper(std::make_move_iterator(block.begin() + kBlockRows / 2), std::make_move_iterator(block.end()));
        block.erase(block.begin() + kBlockRows / 2, block.end());
        _blocks.insert(_blocks.begin() + static_cast<std::ptrdiff_t>(place.block) + 1, std::move(upper));
        _starts.insert(_starts.begin() + static_cast<std::ptrdiff_t>(place.block) + 1, 0);
    }
    ++_count;
    // The changed block's own start stays as it was; the later ones shift, and the new half gets
    // its real start in place of the 0. This must be done before endInsertRows, when views may
    // read rows again.
    for (std::size_t b = place.block + 1; b < _blocks.size(); ++b)
        _starts[b] = _starts[b - 1] + static_cast<int>(_blocks[b - 1].size());
    endInsertRows();
    emit countChanged();
    return row;
}

void MessageListModel::AddDay(MessageDayUI day)
{
    const WallClockTime start = day.GetDateTime();
    if (!_days.insert(start.date.toJulianDay()).second)
        return;
    // The third field is 0 here and 1 for messages, so a separator comes before a message sent at
    // exactly 00:00:00.
    insertAt(OrderKey{0, start.orderKey(), 0, 0}, std::move(day));
}

bool MessageListModel::AddMessage(MessageUI item)
{
    if (_index.contains(item.id()))
        return false;
    const auto& time = item.GetMessageDateTime();
    // A message without a readable time gets a leading 1 and sorts after the dated ones.
    // `_arrivals` keeps equal times in order of arrival and makes each message's key unique, which
    // RowOf relies on. Key and index entry are made before insertAt, because the item is moved
    // away there.
    const OrderKey key{time ? 0 : 1, time ? time->orderKey() : 0, 1, ++_arrivals};
    _index.emplace(item.id(), key);
    insertAt(key, std::move(item));
    return true;
}

// Only a row still marked as sending takes the record, so a second call for the same id returns
// false. The row keeps its old key, and so its place, even if the record carries another time.
bool MessageListModel::MarkSent(std::shared_ptr<const Message> message)
{
    if (!message)
        return false;
    return changeMessage(
        message->id, [](const MessageUI& item) { return item.sending; },
        [&message](MessageUI& item) {
            item.SetMessage(std::move(message));
            item.sending = false;
        },
        {SenderRole, TextRole, CollapsedRole, TimeRole, AudioRole, SendingRole});
}

bool MessageListModel::RemoveSending(const std::string& id)
{
    const int row = RowOf(id);
    const MessageUI* item = messageAt(row);
    if (!item || !item->sending)
        return false;
    // Afterwards `row` is the number of whatever followed the message. With day, message, day,
    // removing row 1 leaves separators at rows 0 and 1, so row 0 has no message left and goes too.
    eraseRow(row);
    _index.erase(id);
    // A day separator left with no message under it goes too.
    if (const MessageDayUI* day = dayAt(row - 1); day && (row == count() || dayAt(row))) {
        // Comes before eraseRow, which destroys the row `day` points to. If the day stayed in the
        // set, AddDay would refuse it later.
        _days.erase(day->GetDateTime().date.toJulianDay());
        eraseRow(row - 1);
    }
    emit countChanged();
    return true;
}

// Removes one row and repairs the starts; `_index`, `_days` and countChanged are left to the
// caller.
void MessageListModel::eraseRow(int row)
{
    const auto start = std::upper_bound(_starts.begin(), _starts.end(), row) - 1;
    const auto b = static_cast<std::size_t>(start - _starts.begin());
    beginRemoveRows({}, row, row);
    Block& block = _blocks[b];
    block.erase(block.begin() + (row - *start));
    if (block.empty()) {
        _blocks.erase(_blocks.begin() + static_cast<std::ptrdiff_t>(b));
        _starts.erase(_starts.begin() + static_cast<std::ptrdiff_t>(b));
    }
    --_count;
    if (!_starts.empty())
        _starts.front() = 0;
    // When a block was dropped, its successor now sits at `b` and needs a new start. Sizes 256, 1
    // and 10 have starts 0, 256 and 257; erasing row 256 leaves 0 and 257, which the loop corrects
    // to 0 and 256.
    for (std::size_t next = std::max<std::size_t>(b, 1); next < _blocks.size(); ++next)
        _starts[next] = _starts[next - 1] + static_cast<int>(_blocks[next - 1].size());
    endRemoveRows();
}

void MessageListModel::Clear()
{
    // An empty list would otherwise announce the removal of rows 0 to -1.
    if (_count == 0)
        return;
    beginRemoveRows({}, 0, count() - 1);
    _blocks.clear();
    _starts.clear();
    _count = 0;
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
    const Place place = placeOf(found->second);
    // placeOf also gives a place for a key that has no row, so the row found must carry exactly
    // this key; the offset test covers the place past the last row.
    if (_blocks.empty() || place.offset >= _blocks[place.block].size()
        || _blocks[place.block][place.offset]->key != found->second)
        return -1;
    return _starts[place.block] + static_cast<int>(place.offset);
}

MessageListModel::Kind MessageListModel::kindAt(int row) const { return dayAt(row) ? DaySeparator : MessageItem; }

const MessageUI* MessageListModel::messageAt(int row) const
{
    Row* found = rowAt(row);
    return found ? std::get_if<MessageUI>(&found->content) : nullptr;
}

const MessageDayUI* MessageListModel::dayAt(int row) const
{
    Row* found = rowAt(row);
    return found ? std::get_if<MessageDayUI>(&found->content) : nullptr;
}

// The lookup, check and signal behind edits in place: a missing row, a separator or a message that
// `applies` refuses gives false and no signal. `roles` must name all roles the change affects,
// since views may refresh only those.
template <typename Applies, typename Change>
bool MessageListModel::changeMessage(const std::string& id, Applies applies, Change change, QList<int> roles)
{
    const int row = RowOf(id);
    Row* found = rowAt(row);
    auto* item = found ? std::get_if<MessageUI>(&found->content) : nullptr;
    if (!item || !applies(*item))
        return false;
    change(*item);
    emit dataChanged(index(row), index(row), roles);
    return true;
}

bool MessageListModel::ActivateSoundWaveImage(const std::string& id)
{
    return changeAudio(id, [](MessageUI& item) { item.ActivateSoundWaveImage(); }, {PlayingRole});
}

bool MessageListModel::DeactivateSoundWaveImage(const std::string& id)
{
    return changeAudio(id, [](MessageUI& item) { item.DeactivateSoundWaveImage(); }, {PlayingRole});
}

bool MessageListModel::SetPlayedShare(const std::string& id, double share)
{
    return changeAudio(id, [share](MessageUI& item) { item.SoundWaveImageFilled = std::clamp(share, 0.0, 1.0); },
                       {ProgressRole});
}

bool MessageListModel::SetWaveform(const std::string& id, const QString& baseSource, const QString& filledSource)
{
    return changeAudio(id,
                       [&](MessageUI& item) {
                           item.waveform = baseSource;
                           item.waveformFilled = filledSource;
                       },
                       {WaveformRole, WaveformFilledRole});
}

// A text of 700 units shows about 600 and an ellipsis until now, then all 700, so the text role
// changes along with the collapsed flag.
bool MessageListModel::Expand(const std::string& id)
{
    return changeMessage(
        id, [](const MessageUI& item) { return item.isCollapsed(); }, [](MessageUI& item) { item.expanded = true; },
        {TextRole, CollapsedRole});
}

int MessageListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    if (role == KindRole)
        return static_cast<int>(kindAt(row));
    // A separator answers the message roles with false, 0 or an empty string, so a delegate
    // reading them gets a value of the expected type.
    if (const MessageDayUI* day = dayAt(row)) {
        switch (role) {
        case TextRole:
        case Qt::DisplayRole: return day->text();
        case MessageIdRole:
        case SenderRole:
        case TimeRole: return QString();
        case OwnRole:
        case AudioRole:
        case SystemRole:
        case PlayingRole:
        case CollapsedRole:
        case SendingRole: return false;
        case ProgressRole: return 0.0;
        case WaveformRole:
        case WaveformFilledRole: return QString();
        default: return {};
        }
    }
    // Not null: checkIndex has refused rows out of range, and a row that is no separator holds a
    // message.
    const MessageUI& item = *messageAt(row);
    switch (role) {
    case MessageIdRole: return QString::fromStdString(item.id());
    case SenderRole: return item.Sender;
    case TextRole:
    case Qt::DisplayRole: return item.ShownTextMessage();
    case CollapsedRole: return item.isCollapsed();
    case TimeRole: return item.DateTime;
    case OwnRole: return item.own;
    case AudioRole: return item.isAudio();
    case SystemRole: return item.isSystem();
    case PlayingRole: return item.SoundWaveImage;
    case ProgressRole: return item.SoundWaveImageFilled;
    case WaveformRole: return item.waveform;
    case WaveformFilledRole: return item.waveformFilled;
    case SendingRole: return item.sending;
    default: return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    // QML delegates read the roles by these names, so renaming one breaks the bindings that use
    // it.
    return {
        {KindRole, "kind"},           {MessageIdRole, "messageId"}, {SenderRole, "sender"},
        {TextRole, "text"},           {TimeRole, "time"},           {OwnRole, "own"},
        {AudioRole, "audio"},         {SystemRole, "system"},       {PlayingRole, "playing"},
        {ProgressRole, "progress"},   {WaveformRole, "waveform"},   {WaveformFilledRole, "waveformFilled"},
        {CollapsedRole, "collapsed"}, {SendingRole, "sending"},
    };
}

} // namespace quorrel::chat
