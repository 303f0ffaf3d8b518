/*
 * Routes every open request through one process-wide handler slot, falling back to the desktop
 * service while the slot is empty.
 */
#include "platform/links/Links.h"

#include "common/Log.h"

#include <QDesktopServices>

namespace quorrel::platform::links {

namespace {
OpenHandler& installedHandler()
{
    static OpenHandler handler;
    return handler;
}
} // namespace

bool OpenAddress(const QUrl& address)
{
    // Checked first, so an installed handler never sees an empty or invalid address.
    if (!address.isValid() || address.isEmpty()) {
        quorrel::log::warning("OpenAddress: no usable address configured (" + address.toString().toStdString() + ")");
        return false;
    }
    const bool opened = installedHandler() ? installedHandler()(address) : QDesktopServices::openUrl(address);
    if (!opened)
        quorrel::log::warning("OpenAddress: the system could not open " + address.toString().toStdString());
    return opened;
}

// Scopes must end in reverse order of creation, or a destructor puts back the wrong handler.
ScopedOpenHandler::ScopedOpenHandler(OpenHandler handler) : _previous(std::move(installedHandler()))
{
    installedHandler() = std::move(handler);
}

ScopedOpenHandler::~ScopedOpenHandler() { installedHandler() = std::move(_previous); }

} // namespace quorrel::platform::links
