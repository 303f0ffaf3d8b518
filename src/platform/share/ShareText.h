#pragma once
// Handing a ready text to the platform's share sheet (a phone's list of apps to send it with).
// A desktop has no share sheet: the text goes to the clipboard, for the person to paste where
// they like, and the caller tells them so. Use on the main thread only.

#include <QString>

namespace quorrel::platform::share {

enum class ShareOutcome {
    Shared,            // the share sheet took it
    CopiedToClipboard, // no share sheet here: it is on the clipboard
    Failed,            // neither (logged)
};

[[nodiscard]] ShareOutcome ShareText(const QString& text);

} // namespace quorrel::platform::share
