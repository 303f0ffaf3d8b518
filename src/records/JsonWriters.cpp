/*
 * Turns the app's records into compact JSON text. Each ToJsonValue overload builds an ordered
 * object by assigning its keys one after another, and the order of those assignments is the order
 * of the keys in the output. Lists of plain texts go through textList; lists of records go through
 * recordList, which calls back into the overload for the element type. Nested records therefore
 * stay JSON values until the outermost ToJson or MessagesListToJson hands the whole tree to dump,
 * the single place where text is produced.
 */
#include "records/JsonForm.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quorrel::records {
namespace {

using ordered_json = nlohmann::ordered_json;

// nlohmann writes doubles in their shortest round-trip form. Going through the float's own shortest
// decimal keeps 0.8f as 0.8 rather than 0.800000011920929, and still reads back to the same float.
double pitchAsNumber(float value)
{
    // nlohmann would write a NaN or an infinity as null, so a reader that expects a number here
    // would not get one.
    if (!std::isfinite(value))
        return 0.0; // JSON has no form for these; 0 is the neutral pitch
    // The shortest form of a float, sign and exponent included, is far below 32 characters, so
    // to_chars cannot run out of room and there is space left for the terminator that strtod
    // needs.
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    *end = '\0';
    // strtod uses the decimal point of the current C locale. Where that is a comma, "0.8" is read
    // only up to the dot and gives 0.
    double shortest = std::strtod(buffer, nullptr);
    // The shorter value is used only if it narrows back to the same float. For 0.8f the text "0.8"
    // gives 0.8, which narrows to 0.8f and is returned; a misread 0 fails the comparison and the
    // plainly widened 0.800000011920929 is returned instead.
    return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

ordered_json textList(const std::vector<std::string>& list)
{
    // Made an array explicitly, so that an empty list is written as [] and not as the null of a
    // default-made value.
    ordered_json array = ordered_json::array();
    for (const auto& item : list)
        array.push_back(item);
    return array;
}

// The overload for Record must be declared before this template: the records live in other
// namespaces, so argument-dependent lookup at the point of use would not find a ToJsonValue of
// quorrel::records.
template <typename Record>
ordered_json recordList(const std::vector<Record>& list)
{
    ordered_json array = ordered_json::array();
    for (const auto& item : list)
        array.push_back(ToJsonValue(item));
    return array;
}

// Compact, UTF-8 kept as is; invalid UTF-8 in a text is replaced rather than failing the write.
std::string dump(const ordered_json& value)
{
    // With nlohmann's default strict handler, invalid UTF-8 would throw. Here the bad bytes become
    // U+FFFD, so such a text reads back different from the one in the record.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

ordered_json ToJsonValue(const User& user)
{
    ordered_json json = ordered_json::object();
    json["Id"] = user.Id;
    json["DisplayName"] = user.DisplayName;
    json["Email"] = user.Email;
    json["Groups"] = textList(user.Groups);
    // An absent number leaves the key out instead of writing null. A number that is present but
    // empty still writes the key, with "".
    if (user.PhoneNumber)
        json["PhoneNumber"] = *user.PhoneNumber;
    return json;
}

ordered_json ToJsonValue(const Pairing& pairing)
{
    ordered_json json = ordered_json::object();
    json["Visible"] = pairing.Visible;
    json["Secret"] = pairing.Secret;
    return json;
}

ordered_json ToJsonValue(const Exclusion& exclusion)
{
    ordered_json json = ordered_json::object();
    json["Giver"] = exclusion.Giver;
    json["Receiver"] = exclusion.Receiver;
    return json;
}

ordered_json ToJsonValue(const WishItem& wish)
{
    ordered_json json = ordered_json::object();
    json["Text"] = wish.Text;
    json["Link"] = wish.Link;
    json["Price"] = wish.Price;
    json["Order"] = wish.Order;
    return json;
}

ordered_json ToJsonValue(const GroupHistory& history)
{
    ordered_json json = ordered_json::object();
    json["Previous"] = history.Previous;
    return json;
}

ordered_json ToJsonValue(const Group& group)
{
    ordered_json json = ordered_json::object();
    json["IdGroup"] = group.IdGroup;
    json["GroupName"] = group.GroupName;
    json["Members"] = textList(group.Members);
    json["Chats"] = textList(group.Chats);
    json["AdminUser"] = group.AdminUser;
    // Written as the enumerator's integer, so renumbering GroupType would change the meaning of
    // JSON already written.
    json["State"] = static_cast<int>(group.State);
    json["DrawDate"] = group.DrawDate;
    json["GiftDate"] = group.GiftDate;
    json["Pairings"] = recordList(group.Pairings);
    json["RealDrawDate"] = group.RealDrawDate;
    json["Presupuesto"] = group.Presupuesto;
    return json;
}

ordered_json ToJsonValue(const Beans::MemberChat& member)
{
    ordered_json json = ordered_json::object();
    // JSON keys are case-sensitive, and the records differ in their spelling: idUser here, but
    // IdGroup in a group. Keep each key exactly as it is.
    json["idUser"] = member.idUser;
    json["visible"] = member.visible;
    return json;
}

ordered_json ToJsonValue(const Chat& chat)
{
    ordered_json json = ordered_json::object();
    json["IdChat"] = chat.IdChat;
    json["IdGroup"] = chat.IdGroup;
    json["Type"] = chat.Type;
    json["Members"] = recordList(chat.Members);
    json["Messages"] = textList(chat.Messages);
    return json;
}

ordered_json ToJsonValue(const Message& message)
{
    ordered_json json = ordered_json::object();
    json["id"] = message.id;
    // Written as held, still enciphered; GetContent is not called, so no key is needed to write a
    // message.
    json["content"] = message.content;
    json["senderid"] = message.senderid;
    json["senderDisplayName"] = message.senderDisplayName;
    json["dateTime"] = message.dateTime;
    json["idChat"] = message.idChat;
    json["type"] = message.type;
    json["remainingReaders"] = textList(message.remainingReaders);
    json["audioPitch"] = pitchAsNumber(message.audioPitch);
    json["audioFilter"] = message.audioFilter;
    return json;
}

ordered_json ToJsonValue(const MessagesList& list)
{
    ordered_json json = ordered_json::object();
    json["messagesList"] = recordList(list.messagesList);
    return json;
}

// Gives the same form as ToJson of a MessagesList, but straight from shared messages, with no need
// to copy them into such a record first. Each pointer is dereferenced unchecked, so none may be
// null. An empty vector gives {"messagesList":[]}.
std::string MessagesListToJson(const std::vector<std::shared_ptr<const Message>>& messages)
{
    ordered_json array = ordered_json::array();
    for (const auto& message : messages)
        array.push_back(ToJsonValue(*message));
    ordered_json json = ordered_json::object();
    json["messagesList"] = std::move(array);
    return dump(json);
}

std::string ToJson(const User& user) { return dump(ToJsonValue(user)); }
std::string ToJson(const Group& group) { return dump(ToJsonValue(group)); }
std::string ToJson(const Pairing& pairing) { return dump(ToJsonValue(pairing)); }
std::string ToJson(const Exclusion& exclusion) { return dump(ToJsonValue(exclusion)); }
std::string ToJson(const WishItem& wish) { return dump(ToJsonValue(wish)); }
std::string ToJson(const GroupHistory& history) { return dump(ToJsonValue(history)); }
std::string ToJson(const Chat& chat) { return dump(ToJsonValue(chat)); }
std::string ToJson(const Beans::MemberChat& member) { return dump(ToJsonValue(member)); }
std::string ToJson(const Message& message) { return dump(ToJsonValue(message)); }
std::string ToJson(const MessagesList& list) { return dump(ToJsonValue(list)); }

} // namespace quorrel::records
