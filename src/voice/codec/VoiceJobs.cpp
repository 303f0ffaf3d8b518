/*
 * Moves the voice codec onto the worker pool by handing EncodeVoice and DecodeVoice to RunOnPool,
 * which brings the result or error back.
 */
#include "voice/codec/VoiceJobs.h"

namespace quorrel::voice {

void EncodeVoiceAsync(std::vector<float> samples, QObject* context,
                      std::function<void(std::optional<EncodedVoice>, QString)> done)
{
    RunOnPool<EncodedVoice>(
        context, [samples = std::move(samples)] { return EncodeVoice(samples); }, std::move(done));
}

void DecodeVoiceAsync(QString content, QObject* context,
                      std::function<void(std::optional<std::vector<float>>, QString)> done)
{
    RunOnPool<std::vector<float>>(
        context,
        [content = std::move(content)] {
            // This local keeps the UTF-8 bytes alive while DecodeVoice reads them through a view.
            QByteArray text = content.toUtf8();
            return DecodeVoice(std::string_view(text.constData(), std::size_t(text.size())));
        },
        std::move(done));
}

} // namespace quorrel::voice
