#pragma once
// What the backend hands to a failure action: one error whose message is the text to log or show.
// Plain value; safe to copy between threads.

#include <functional>
#include <string>

namespace quorrel::backend {

struct BackendError {
    std::string message;
};

using ErrorAction = std::function<void(const BackendError& error)>;
using TextAction = std::function<void(const std::string& text)>;
using PlainAction = std::function<void()>;

// Calls `action` when it is set; the screens leave some actions unattached.
template <typename Action, typename... Args>
void raise(const Action& action, Args&&... args)
{
    if (action)
        action(std::forward<Args>(args)...);
}

} // namespace quorrel::backend
