#pragma once
// The usage analytics layer. The app only ever switches collection on at start; nothing is
// collected or sent, so this records the switch and nothing else.
//
// Thread-safety: all members are safe to call from any thread.

#include <atomic>

namespace quorrel::services {

class Analytics {
public:
    /// Records whether collection is switched on and writes one debug line.
    static void SetAnalyticsCollectionEnabled(bool enabled);
    [[nodiscard]] static bool IsCollectionEnabled();

private:
    static std::atomic<bool> _collectionEnabled;
};

} // namespace quorrel::services
