#pragma once
// Opening an address in the system's browser or store app.
//
// OpenAddress hands the address to the platform (QDesktopServices::openUrl) unless a handler is
// installed: tests install one that records what would have been opened, so no browser starts.
// What happens to an address the platform cannot open is the platform's affair; we only log it.
// Use on the main thread only.

#include <QUrl>

#include <functional>

namespace quorrel::platform::links {

// Opens `address`; returns false when it could not be handed on (logged, never shown).
using OpenHandler = std::function<bool(const QUrl& address)>;

bool OpenAddress(const QUrl& address);

// Installs `handler` in place of the platform's operation while it lives, then puts back the one
// before it.
class ScopedOpenHandler {
public:
    explicit ScopedOpenHandler(OpenHandler handler);
    ~ScopedOpenHandler();
    ScopedOpenHandler(const ScopedOpenHandler&) = delete;
    ScopedOpenHandler& operator=(const ScopedOpenHandler&) = delete;

private:
    OpenHandler _previous;
};

} // namespace quorrel::platform::links
