/*
 * Reads and writes the system clipboard's text, after checking that a GUI application exists.
 */
#include "platform/clipboard/ClipboardExtension.h"

#include "common/Log.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Utils {

bool ClipboardExtension::CopyToClipboard(const QString& text)
{
    // The cast gives null both when no application exists and when it is a plain QCoreApplication,
    // which has no clipboard.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        quorrel::log::error("Clipboard not available: no GUI application");
        return false;
    }
    QGuiApplication::clipboard()->setText(text);
    return true;
}

QString ClipboardExtension::Text()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    return QGuiApplication::clipboard()->text();
}

} // namespace Utils
