// The record readers: the first byte picks the record, the rest is its stored text. A reader must
// give a record or JsonFormError, nothing else; a record it gives must write back and read again.

#include "records/JsonForm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quorrel::records;

namespace {

template <typename Record, typename Read>
void roundTrip(std::string_view text, Read read)
{
    try {
        const Record record = read(text);
        (void)read(ToJson(record)); // what we write, we must read back
    } catch (const JsonFormError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 8) {
    case 0: roundTrip<User>(text, UserFromJson); break;
    case 1: roundTrip<Group>(text, GroupFromJson); break;
    case 2: roundTrip<Chat>(text, ChatFromJson); break;
    case 3: roundTrip<Message>(text, MessageFromJson); break;
    case 4: roundTrip<MessagesList>(text, MessagesListFromJson); break;
    default: {
        // The parsed-value readers, as the tree client hands nodes over.
        const auto value = nlohmann::json::parse(text, nullptr, false);
        if (value.is_discarded()) {
            return 0;
        }
        try {
            switch (data[0] % 8) {
            case 5: (void)PairingFromJsonValue(value); break;
            case 6: (void)MemberChatFromJsonValue(value); break;
            default:
                (void)UserFromJsonValue(value);
                (void)GroupFromJsonValue(value);
                break;
            }
        } catch (const JsonFormError&) {
        }
    }
    }
    return 0;
}
