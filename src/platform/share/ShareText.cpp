#include "platform/share/ShareText.h"

#include "platform/clipboard/ClipboardExtension.h"

namespace quorrel::platform::share {

ShareOutcome ShareText(const QString& text)
{
    // The desktop build: the phones' share sheets are not linked in.
    return Utils::ClipboardExtension::CopyToClipboard(text) ? ShareOutcome::CopiedToClipboard : ShareOutcome::Failed;
}

} // namespace quorrel::platform::share
