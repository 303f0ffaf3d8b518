/*
 * Serializes a listener event as compact JSON, adding the tag only when the event has one.
 */
#include "server/net/PushMessage.h"

namespace quorrel::server::net {

std::string pushMessage(const tree::ListenerEvent& event)
{
    nlohmann::json body = {{"p", event.path}, {"d", event.data}};
    if (event.tag) {
        body["t"] = *event.tag;
    }
    nlohmann::json message = {
        {"t", "d"}, {"d", {{"a", event.kind == tree::ListenerEvent::Kind::Merge ? "m" : "d"}, {"b", std::move(body)}}}};
    // Invalid UTF-8 is replaced; the default handler would throw.
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace quorrel::server::net
