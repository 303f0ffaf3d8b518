#pragma once
// The voice content codec off the main loop: encoding a recording when it is sent and decoding a
// content when it is played run on the worker pool, and their result comes back on the thread of
// `context` (the main loop), in order of completion. Nothing runs when `context` is gone by then.
// The bytes are those of EncodeVoice/DecodeVoice.
//
// Call on the thread of `context`.

#include "voice/codec/VoiceCodec.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace quorrel::voice {

// Runs `work` on the worker pool, then `done` on the context's thread while the context lives.
// An exception from `work` (std::bad_alloc among them) never escapes the pool thread, where it
// would end the app: `done` gets nullopt and the exception's text instead.
template <typename Result>
void RunOnPool(QObject* context, std::function<Result()> work,
               std::function<void(std::optional<Result>, QString error)> done)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)] {
        auto result = std::make_shared<std::optional<Result>>();
        QString error;
        try {
            result->emplace(work());
        } catch (const std::bad_alloc&) {
            error = QStringLiteral("not enough memory");
        } catch (const std::exception& exception) {
            error = QString::fromUtf8(exception.what());
        } catch (...) {
            error = QStringLiteral("unknown exception");
        }
        if (guard)
            QMetaObject::invokeMethod(
                guard.data(),
                [guard, result, error, done] {
                    if (guard)
                        done(std::move(*result), error);
                },
                Qt::QueuedConnection);
    });
}

// `done` gets the content, or nullopt and why the recording could not be encoded.
void EncodeVoiceAsync(std::vector<float> samples, QObject* context,
                      std::function<void(std::optional<EncodedVoice>, QString error)> done);

// `done` gets the samples, or nullopt and the decoding error's text.
void DecodeVoiceAsync(QString content, QObject* context,
                      std::function<void(std::optional<std::vector<float>>, QString error)> done);

} // namespace quorrel::voice
