#pragma once
// What the recorder's playback draws into: a pair of waveform pictures (white base, green progress)
// with the progress fill, and, for a voice message of the chat, the item that shows them while it
// plays. The recorder's own pair are two Image elements; a chat row is reached by its message id in
// the chat's list model, so an item that is gone by the time a routine touches it is simply not
// found. Use on the main thread only.

#include "messaging/chat/MessageListModel.h"
#include "platform/ui/Image.h"

#include <QPointer>
#include <QString>

#include <string>

namespace quorrel::voice {

class WaveformImages {
public:
    virtual ~WaveformImages() = default;
    // Names the pictures drawn into (the recorder's pair, or one chat row), so a newer painting of
    // the same pictures is not overwritten by an older one that finishes later.
    [[nodiscard]] virtual std::string identity() const = 0;
    // The pictures (image sources) of FillSoundWave: white for the base, green for the progress.
    virtual void SetWaveform(const QString& baseSource, const QString& filledSource) = 0;
    virtual void SetBaseFill(double amount) = 0;
    // The progress picture's fill amount: the played share, 0 to 1.
    virtual void SetProgress(double amount) = 0;
};

class VoiceMessageItem : public WaveformImages {
public:
    // Shows the base picture and hides the play button; Deactivate does the reverse.
    virtual void ActivateSoundWaveImage() = 0;
    virtual void DeactivateSoundWaveImage() = 0;
};

// The recorder's own pair of Image elements.
class ImageWaveform final : public WaveformImages {
public:
    ImageWaveform(ui::Image& base, ui::Image& filled) : _base(&base), _filled(&filled) {}
    [[nodiscard]] std::string identity() const override { return "images:" + _base->objectName().toStdString(); }
    void SetWaveform(const QString& baseSource, const QString& filledSource) override;
    void SetBaseFill(double amount) override;
    void SetProgress(double amount) override;

private:
    QPointer<ui::Image> _base;
    QPointer<ui::Image> _filled;
};

// A voice message row of the open chat, by its message id.
class ChatVoiceItem final : public VoiceMessageItem {
public:
    ChatVoiceItem(chat::MessageListModel& grid, std::string idMessage) : _grid(&grid), _id(std::move(idMessage)) {}
    [[nodiscard]] std::string identity() const override { return "row:" + _id; }
    void SetWaveform(const QString& baseSource, const QString& filledSource) override;
    void SetBaseFill(double) override {} // the row's base picture is always whole
    void SetProgress(double amount) override;
    void ActivateSoundWaveImage() override;
    void DeactivateSoundWaveImage() override;
    [[nodiscard]] const std::string& id() const { return _id; }

private:
    QPointer<chat::MessageListModel> _grid;
    std::string _id;
};

} // namespace quorrel::voice
