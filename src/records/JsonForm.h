#pragma once
// The stored JSON form of the records.
//
// Writing gives the exact bytes every installation stores: one compact object, keys in field order,
// empty text as "", empty lists as [], GroupType as its integer, flags as true/false, audioPitch as
// the shortest number that reads back to the same float (0.0 when zero).
//
// Reading is tolerant of what the database hands back: keys in any order, unknown keys ignored,
// missing keys (or null) read as "", [], 0 or false, and a list may come as an object keyed by
// positions "0", "1", … (taken in numeric order, gaps allowed). Anything else that does not fit
// (not JSON, not an object, a value of the wrong type, an unknown GroupType) throws JsonFormError
// and yields no record: callers catch it at their boundary and report it.
//
// All functions are pure and thread-safe.

#include "records/Chat.h"
#include "records/Exclusion.h"
#include "records/Group.h"
#include "records/GroupHistory.h"
#include "records/Message.h"
#include "records/MessagesList.h"
#include "records/User.h"
#include "records/WishItem.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::records {

// The record could not be read: its text says which record and which key, never a value.
class JsonFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writers: the exact stored text.
[[nodiscard]] std::string ToJson(const User& user);
[[nodiscard]] std::string ToJson(const Group& group);
[[nodiscard]] std::string ToJson(const Pairing& pairing);
[[nodiscard]] std::string ToJson(const Exclusion& exclusion);
[[nodiscard]] std::string ToJson(const WishItem& wish);
[[nodiscard]] std::string ToJson(const GroupHistory& history);
[[nodiscard]] std::string ToJson(const Chat& chat);
[[nodiscard]] std::string ToJson(const Beans::MemberChat& member);
[[nodiscard]] std::string ToJson(const Message& message);
[[nodiscard]] std::string ToJson(const MessagesList& list);
// The MessagesList form of shared records (what the message cache holds), without copying them.
[[nodiscard]] std::string MessagesListToJson(const std::vector<std::shared_ptr<const Message>>& messages);

// The same forms as JSON values (keys in field order), for callers that embed a record in a larger
// document or hand it to the tree client.
[[nodiscard]] nlohmann::ordered_json ToJsonValue(const User& user);
[[nodiscard]] nlohmann::ordered_json ToJsonValue(const Group& group);
[[nodiscard]] nlohmann::ordered_json ToJsonValue(const Pairing& pairing);
[[nodiscard]] nlohmann::ordered_json ToJsonValue(const Exclusion& exclusion);
[[nodiscard]] nlohmann::ordered_json ToJsonValue(const WishItem& wish);
[[nodiscard]] nlohmann::ordered_json ToJsonValue(const GroupHistory& history);
[[nodiscard]] nlohmann::ordered_json ToJsonValue(const Chat& chat);
[[nodiscard]] nlohmann::ordered_json ToJsonValue(const Beans::MemberChat& member);
[[nodiscard]] nlohmann::ordered_json ToJsonValue(const Message& message);
[[nodiscard]] nlohmann::ordered_json ToJsonValue(const MessagesList& list);

// Readers from text. Throw JsonFormError.
[[nodiscard]] User UserFromJson(std::string_view text);
[[nodiscard]] Group GroupFromJson(std::string_view text);
[[nodiscard]] Chat ChatFromJson(std::string_view text);
[[nodiscard]] Message MessageFromJson(std::string_view text);
[[nodiscard]] MessagesList MessagesListFromJson(std::string_view text);

// Readers from an already parsed value (for example a node the tree client returned). Throw JsonFormError.
[[nodiscard]] User UserFromJsonValue(const nlohmann::json& value);
[[nodiscard]] Group GroupFromJsonValue(const nlohmann::json& value);
[[nodiscard]] Pairing PairingFromJsonValue(const nlohmann::json& value);
[[nodiscard]] Exclusion ExclusionFromJsonValue(const nlohmann::json& value);
[[nodiscard]] WishItem WishItemFromJsonValue(const nlohmann::json& value);
[[nodiscard]] GroupHistory GroupHistoryFromJsonValue(const nlohmann::json& value);
[[nodiscard]] Chat ChatFromJsonValue(const nlohmann::json& value);
[[nodiscard]] Beans::MemberChat MemberChatFromJsonValue(const nlohmann::json& value);
[[nodiscard]] Message MessageFromJsonValue(const nlohmann::json& value);
[[nodiscard]] MessagesList MessagesListFromJsonValue(const nlohmann::json& value);
// The same, consuming `value`: each entry's parsed form is freed once read.
[[nodiscard]] MessagesList MessagesListFromJsonValue(nlohmann::json&& value);

} // namespace quorrel::records
