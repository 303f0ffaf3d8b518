#pragma once
// The top-level record of the message cache file: the cached messages in the order they were added.
// Plain record: not synchronised.

#include "records/Message.h"

#include <vector>

struct MessagesList {
    std::vector<Message> messagesList;

    bool operator==(const MessagesList&) const = default;
};
