/*
 * Forwards waveform pictures and fill amounts to whatever shows them: two Image elements held
 * directly, or a chat row addressed by message id through the list model. The targets sit behind
 * QPointer, which turns null once the object is destroyed, so a call after that does nothing.
 */
#include "voice/recorder/VoiceMessageItem.h"

#include "messaging/chat/MessageListModel.h"
#include "platform/ui/Image.h"

#include <QUrl>

namespace quorrel::voice {

namespace {

// The list model takes a base and a progress picture; an older one took the base only.
template <typename Grid>
void setRowWaveform(Grid& grid, const std::string& id, const QString& base, const QString& filled)
{
    // Settled at compile time for the Grid in use. The condition depends on the template
    // parameter, so the branch not taken is never instantiated and a model without the
    // three-argument call still compiles.
    if constexpr (requires { grid.SetWaveform(id, base, filled); })
        grid.SetWaveform(id, base, filled);
    else
        grid.SetWaveform(id, base);
}

} // namespace

void ImageWaveform::SetWaveform(const QString& baseSource, const QString& filledSource)
{
    if (_base)
        _base->setPicture(QUrl(baseSource));
    if (_filled)
        _filled->setPicture(QUrl(filledSource));
}

void ImageWaveform::SetBaseFill(double amount)
{
    if (_base)
        _base->setFillAmount(amount);
}

void ImageWaveform::SetProgress(double amount)
{
    if (_filled)
        _filled->setFillAmount(amount);
}

void ChatVoiceItem::SetWaveform(const QString& baseSource, const QString& filledSource)
{
    if (_grid)
        setRowWaveform(*_grid, _id, baseSource, filledSource);
}

void ChatVoiceItem::SetProgress(double amount)
{
    if (_grid)
        _grid->SetPlayedShare(_id, amount);
}

void ChatVoiceItem::ActivateSoundWaveImage()
{
    if (_grid)
        _grid->ActivateSoundWaveImage(_id);
}

void ChatVoiceItem::DeactivateSoundWaveImage()
{
    if (_grid)
        _grid->DeactivateSoundWaveImage(_id);
}

} // namespace quorrel::voice
