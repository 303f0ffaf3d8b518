/*
 * Turns JSON into record types and refuses values that do not fit. The text readers go through
 * parse() and then the matching FromJsonValue function, which wraps the object in a FieldReader
 * and fetches each field by key; lists of records call back into the reader of their element.
 * Absent and null fields look the same, because find() gives a null pointer for both and each
 * getter answers with its default. Bad input leaves through JsonFormError, so a caller does not
 * receive a half-filled record.
 */
#include "records/JsonForm.h"

#include "common/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace quorrel::records {
namespace {

using json = nlohmann::json;

// Gives the kind of value, such as "string" or "number", so an error can describe bad input
// without quoting it.
std::string typeName(const json& value) { return value.type_name(); }

// Reads the fields of one stored object; errors name the record and the key, never the value.
class FieldReader {
public:
    // Throws before _object is set, so a constructed reader has an object to search and the
    // getters need not check for null. Only the address of `value` is kept: the JSON must outlive
    // the reader.
    FieldReader(const json& value, std::string record) : _record(std::move(record))
    {
        if (!value.is_object())
            fail("expected an object, found " + typeName(value));
        _object = &value;
    }

    // An absent key and a stored "" give the same result; use has() first where the difference
    // matters.
    std::string text(const char* key) const
    {
        const json* value = find(key);
        if (!value)
            return {};
        if (!value->is_string())
            fail(std::string("\"") + key + "\" must be text, found " + typeName(*value));
        return value->get<std::string>();
    }

    [[nodiscard]] bool has(const char* key) const { return find(key) != nullptr; }

    // Strict about type: 0, 1 and "true" are refused instead of being converted.
    bool flag(const char* key) const
    {
        const json* value = find(key);
        if (!value)
            return false;
        if (!value->is_boolean())
            fail(std::string("\"") + key + "\" must be true or false, found " + typeName(*value));
        return value->get<bool>();
    }

    std::int32_t integer(const char* key) const
    {
        const json* value = find(key);
        if (!value)
            return 0;
        // A whole number written as 2.0 by another serializer is still the integer 2.
        if (value->is_number()) {
            // A double holds every 32-bit integer exactly, so nothing is lost on the way. 2.5
            // fails the trunc test and 3000000000 fails the range test. The range must be checked
            // before the cast, since converting an out-of-range double is undefined.
            double number = value->get<double>();
            if (std::trunc(number) == number && number >= std::numeric_limits<std::int32_t>::min()
                && number <= std::numeric_limits<std::int32_t>::max())
                return static_cast<std::int32_t>(number);
        }
        // Reached for wrong types and for unsuitable numbers alike, so 2.5 is reported as "found
        // number". No return follows because fail() is marked noreturn.
        fail(std::string("\"") + key + "\" must be a 32-bit integer, found " + typeName(*value));
    }

    float real(const char* key) const
    {
        const json* value = find(key);
        if (!value)
            return 0.0f;
        if (!value->is_number())
            fail(std::string("\"") + key + "\" must be a number, found " + typeName(*value));
        return static_cast<float>(value->get<double>());
    }

    // What a list keyed by something other than positions means: a record of another form, or (in a
    // list that every member appends to, such as a chat's messages) one stray entry to pass over.
    enum class StrayKeys { Fail, Skip };

    // A list given as an array, or as an object keyed by positions; null entries (gaps) are skipped.
    template <typename Element>
    std::vector<Element> list(const char* key, Element (*readElement)(const json&, const FieldReader&),
                              StrayKeys stray = StrayKeys::Fail) const
    {
        const json* value = find(key);
        std::vector<Element> result;
        if (!value)
            return result;
        // Nulls are dropped, not kept as blanks: ["a", null, "b"] gives two entries, with "b" at
        // index 1. The reader passes itself along so that an element function can report errors
        // under this record's name.
        for (const json* element : positional(key, *value, stray))
            if (!element->is_null())
                result.push_back(readElement(*element, *this));
        return result;
    }

    // Public because the element readers and GroupFromJsonValue also report their own checks
    // through it.
    [[noreturn]] void fail(const std::string& why) const { throw JsonFormError(_record + ": " + why); }

    // Whether `key` holds an object whose keys are not all positions (the stored form of
    // remainingReaders: keyed by user id).
    bool isKeyedObject(const char* key) const
    {
        // One key that is not a position is enough. An empty object gives false, as does {"0":
        // "x"}, and both can then be read by list().
        const json* value = find(key);
        return value && value->is_object()
            && std::any_of(value->items().begin(), value->items().end(),
                           [](const auto& item) { return !position(item.key()); });
    }

private:
    const json* find(const char* key) const
    {
        auto found = _object->find(key);
        return found == _object->end() || found->is_null() ? nullptr : &*found;
    }

    // The whole key must be an unsigned decimal number. "12" gives 12, while "-1", "1a", the empty
    // key and a number too large for 64 bits give none. Leading zeros are accepted, so "07" is 7.
    static std::optional<std::uint64_t> position(const std::string& key)
    {
        std::uint64_t number = 0;
        auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
        if (key.empty() || error != std::errc() || end != key.data() + key.size())
            return std::nullopt;
        return number;
    }

    // Brings both list forms to one sequence of pointers into `value`, without copying the
    // elements. The pointers are valid only as long as that JSON is left unchanged.
    std::vector<const json*> positional(const char* key, const json& value, StrayKeys stray) const
    {
        std::vector<const json*> elements;
        if (value.is_array()) {
            for (const auto& element : value)
                elements.push_back(&element);
            return elements;
        }
        if (!value.is_object())
            fail(std::string("\"") + key + "\" must be a list, found " + typeName(value));
        std::vector<std::pair<std::uint64_t, const json*>> numbered;
        for (const auto& item : value.items()) {
            auto index = position(item.key());
            if (!index && stray == StrayKeys::Skip) {
                quorrel::log::warning(_record + ": \"" + key + "\" entry \"" + item.key()
                                      + "\" is not a list position: passed over");
                continue;
            }
            // Reached only with StrayKeys::Fail: a single stray key then rejects the whole record.
            if (!index)
                fail(std::string("\"") + key + "\" is an object whose keys are not list positions");
            numbered.emplace_back(*index, &item.value());
        }
        // The object yields its keys in text order, where "10" comes before "2", so they are
        // sorted as numbers. Keys "0", "10" and "2" give the entries of 0, 2 and 10, and the gaps
        // between them leave no empty places.
        std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [index, element] : numbered)
            elements.push_back(element);
        return elements;
    }

    std::string _record;
    const json* _object = nullptr;
};

// The owner is needed for the error, as a bare string has no record name of its own.
std::string textElement(const json& value, const FieldReader& owner)
{
    if (!value.is_string())
        owner.fail("a list entry must be text, found " + typeName(value));
    return value.get<std::string>();
}

// These adapters give the record readers the signature that list() expects. The owner goes unused
// because the nested reader names its own record, so a bad pairing is reported as "Pairing" and
// not as "Group".
Pairing pairingElement(const json& value, const FieldReader&) { return PairingFromJsonValue(value); }
Beans::MemberChat memberElement(const json& value, const FieldReader&) { return MemberChatFromJsonValue(value); }
Message messageElement(const json& value, const FieldReader&) { return MessageFromJsonValue(value); }

json parse(std::string_view text, const char* record)
{
    // Translates the library's exceptions, so callers have one error type to catch for both broken
    // text and ill-fitting fields.
    try {
        return json::parse(text);
    } catch (const json::exception& error) {
        // parse_error, and out_of_range for a number beyond a double ("1e999")
        throw JsonFormError(std::string(record) + ": not valid JSON (" + error.what() + ")");
    }
}

} // namespace

User UserFromJsonValue(const json& value)
{
    FieldReader fields(value, "User");
    User user;
    user.Id = fields.text("Id");
    user.DisplayName = fields.text("DisplayName");
    user.Email = fields.text("Email");
    user.Groups = fields.list("Groups", textElement);
    // Without a stored number the field is left at its default instead of being assigned an empty
    // text.
    if (fields.has("PhoneNumber"))
        user.PhoneNumber = fields.text("PhoneNumber");
    return user;
}

Pairing PairingFromJsonValue(const json& value)
{
    FieldReader fields(value, "Pairing");
    Pairing pairing;
    pairing.Visible = fields.text("Visible");
    pairing.Secret = fields.text("Secret");
    return pairing;
}

Exclusion ExclusionFromJsonValue(const json& value)
{
    FieldReader fields(value, "Exclusion");
    Exclusion exclusion;
    exclusion.Giver = fields.text("Giver");
    exclusion.Receiver = fields.text("Receiver");
    return exclusion;
}

WishItem WishItemFromJsonValue(const json& value)
{
    FieldReader fields(value, "WishItem");
    WishItem wish;
    wish.Text = fields.text("Text");
    wish.Link = fields.text("Link");
    wish.Price = fields.text("Price");
    wish.Order = fields.integer("Order");
    return wish;
}

GroupHistory GroupHistoryFromJsonValue(const json& value)
{
    FieldReader fields(value, "GroupHistory");
    GroupHistory history;
    history.Previous = fields.text("Previous");
    return history;
}

Group GroupFromJsonValue(const json& value)
{
    FieldReader fields(value, "Group");
    Group group;
    group.IdGroup = fields.text("IdGroup");
    group.GroupName = fields.text("GroupName");
    group.Members = fields.list("Members", textElement);
    group.Chats = fields.list("Chats", textElement);
    group.AdminUser = fields.text("AdminUser");
    // Checked before the cast, since a cast would accept any integer: -1 and 4 are refused, and a
    // missing State reads as 0, abierto. The upper bound is archivado, so a state added after it
    // also needs this test changed.
    std::int32_t state = fields.integer("State");
    if (state < 0 || state > static_cast<int>(Group::GroupType::archivado))
        fields.fail("\"State\" " + std::to_string(state) + " is not a group state");
    group.State = static_cast<Group::GroupType>(state);
    group.DrawDate = fields.text("DrawDate");
    group.GiftDate = fields.text("GiftDate");
    group.Pairings = fields.list("Pairings", pairingElement);
    group.RealDrawDate = fields.text("RealDrawDate");
    group.Presupuesto = fields.text("Presupuesto");
    return group;
}

Beans::MemberChat MemberChatFromJsonValue(const json& value)
{
    FieldReader fields(value, "MemberChat");
    return Beans::MemberChat(fields.text("idUser"), fields.flag("visible"));
}

Chat ChatFromJsonValue(const json& value)
{
    FieldReader fields(value, "Chat");
    Chat chat;
    chat.IdChat = fields.text("IdChat");
    chat.IdGroup = fields.text("IdGroup");
    // Taken as stored: a missing Type stays empty here, whereas the Chat constructor would turn it
    // into "All". Neither IsGroupChatOf nor MatchesPairingOf accepts an empty type.
    chat.Type = fields.text("Type");
    chat.Members = fields.list("Members", memberElement);
    // Every member appends here: one entry written under another key must not hide the whole chat.
    chat.Messages = fields.list("Messages", textElement, FieldReader::StrayKeys::Skip);
    return chat;
}

Message MessageFromJsonValue(const json& value)
{
    FieldReader fields(value, "Message");
    Message message;
    message.id = fields.text("id");
    message.content = fields.text("content");
    message.senderid = fields.text("senderid");
    message.senderDisplayName = fields.text("senderDisplayName");
    message.dateTime = fields.text("dateTime");
    message.idChat = fields.text("idChat");
    message.type = fields.text("type");
    // In the tree the readers are children keyed by user id; that value is not a list and is ignored.
    if (!fields.isKeyedObject("remainingReaders"))
        message.remainingReaders = fields.list("remainingReaders", textElement);
    message.audioPitch = fields.real("audioPitch");
    message.audioFilter = fields.integer("audioFilter");
    return message;
}

MessagesList MessagesListFromJsonValue(const json& value)
{
    FieldReader fields(value, "MessagesList");
    MessagesList list;
    list.messagesList = fields.list("messagesList", messageElement);
    return list;
}

MessagesList MessagesListFromJsonValue(json&& value)
{
    // The array form entry by entry, each freed once read, so a large list is never held twice.
    if (value.is_object()) {
        // Only the array form is handled here. An absent list, an object keyed by positions and
        // every wrong type fall through to the const overload, which holds the rules for them.
        auto found = value.find("messagesList");
        if (found != value.end() && found->is_array()) {
            MessagesList list;
            list.messagesList.reserve(found->size());
            for (json& element : *found) {
                // Skips nulls just as FieldReader::list does, so both overloads give the same
                // result for an array.
                if (!element.is_null())
                    list.messagesList.push_back(MessageFromJsonValue(element));
                // Assigning null releases the entry's parsed content at once but leaves its slot
                // in the array, so the loop's iterators stay valid. If a later entry throws, the
                // earlier ones are already gone from `value`.
                element = nullptr;
            }
            return list;
        }
    }
    // Selects the const overload; passing std::move(value) would call this same function again
    // without end.
    return MessagesListFromJsonValue(std::as_const(value));
}

// The parsed JSON is a temporary that lives until the reader returns, long enough for the
// FieldReader pointing into it.
User UserFromJson(std::string_view text) { return UserFromJsonValue(parse(text, "User")); }
Group GroupFromJson(std::string_view text) { return GroupFromJsonValue(parse(text, "Group")); }
Chat ChatFromJson(std::string_view text) { return ChatFromJsonValue(parse(text, "Chat")); }
Message MessageFromJson(std::string_view text) { return MessageFromJsonValue(parse(text, "Message")); }
MessagesList MessagesListFromJson(std::string_view text)
{
    // The temporary from parse() binds to the consuming overload, so reading from text also frees
    // entries as it goes.
    return MessagesListFromJsonValue(parse(text, "MessagesList"));
}

} // namespace quorrel::records
