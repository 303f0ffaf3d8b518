/*
 * Runs the codec on Qt's global thread pool and posts the result to the context's thread. Both
 * entry points pass runOnPool the codec call as work and their callback as delivery. Decoding
 * errors travel as a text beside an empty result.
 */
#include "voice/codec/VoiceJobs.h"

#include <QPointer>
#include <QThreadPool>

namespace quorrel::voice {

namespace {

// Runs `work` on the pool, then `deliver(result)` on the context's thread while the context lives.
template <typename Result>
void runOnPool(QObject* context, std::function<Result()> work, std::function<void(Result)> deliver)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), deliver = std::move(deliver)]() mutable {
        // The work runs even when the context is already gone; just the delivery is dropped. The
        // shared pointer lets the queued call take over the result without copying it.
        auto result = std::make_shared<Result>(work());
        if (guard)
            QMetaObject::invokeMethod(
                guard.data(),
                [guard, result, deliver] {
                    // Checked again, since the context may go away while the call waits in the
                    // event queue.
                    if (guard)
                        deliver(std::move(*result));
                },
                Qt::QueuedConnection);
    });
}

using Decoded = std::pair<std::optional<std::vector<float>>, QString>;

} // namespace

void EncodeVoiceAsync(std::vector<float> samples, QObject* context, std::function<void(EncodedVoice)> done)
{
    // The closure owns the samples, because EncodeVoice reads them through a span on the pool
    // thread.
    runOnPool<EncodedVoice>(
        context, [samples = std::move(samples)] { return EncodeVoice(samples); }, std::move(done));
}

void DecodeVoiceAsync(QString content, QObject* context,
                      std::function<void(std::optional<std::vector<float>>, QString)> done)
{
    runOnPool<Decoded>(
        context,
        [content = std::move(content)]() -> Decoded {
            // The caller is on another thread and cannot catch these exceptions, so both become
            // nullopt with a text.
            try {
                QByteArray text = content.toUtf8();
                return {DecodeVoice(std::string_view(text.constData(), std::size_t(text.size()))), {}};
            } catch (const VoiceDecodeError& error) {
                return {std::nullopt, QString::fromUtf8(error.what())};
            } catch (const std::bad_alloc&) {
                return {std::nullopt, QStringLiteral("voice content too large to decode")};
            }
        },
        [done = std::move(done)](Decoded decoded) { done(std::move(decoded.first), decoded.second); });
}

} // namespace quorrel::voice
