#pragma once
// The system clipboard, for the text a user copies to paste elsewhere (a group's code).
//
// Needs a QGuiApplication; without one (a console process) nothing is copied and an error line
// says so. Main thread only.

#include <QString>

namespace Utils {

class ClipboardExtension {
public:
    // Puts exactly `text` on the system clipboard; false when there is no clipboard.
    static bool CopyToClipboard(const QString& text);
    // The clipboard's text now (empty when there is none).
    [[nodiscard]] static QString Text();
};

} // namespace Utils
