#pragma once
// The wire form of a listener event: {"t":"d","d":{"a":"d"|"m","b":{"p":..,"d":..[,"t":tag]}}}.
// Pure; thread-safe (called under the engine's lock, so it only serializes).

#include "server/tree/ListenerEvent.h"

#include <string>

namespace quorrel::server::net {

[[nodiscard]] std::string pushMessage(const tree::ListenerEvent& event);

} // namespace quorrel::server::net
