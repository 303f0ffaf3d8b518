#pragma once
// What a cluster node's sequencer takes, in arrival order: writes waiting to be evaluated against
// the shared log's head, and reads waiting for the writes queued before them. Move-only values.

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "server/tree/Engine.h"
#include "server/tree/Identity.h"
#include "server/tree/PreparedWrite.h"

namespace quorrel::server::tree {

struct SequencedWrite {
    ConnectionId connection = 0;
    Identity who;
    PreparedWrite write;
    // The write as queued when it holds server values: a batch sent again resolves them again.
    std::optional<PreparedWrite> unresolved;
    std::optional<std::string> expectedHash;
    bool rulesChecked = false; // an onDisconnect operation, checked when it was registered
    WriteCallback done;
};

// A read that runs once every write queued before it is applied and, when `fresh`, once the node
// has applied the log up to a head read after it was queued.
struct ReadBarrier {
    std::function<void()> release;
    bool fresh = false;
};

using SequencerItem = std::variant<SequencedWrite, ReadBarrier>;

} // namespace quorrel::server::tree
