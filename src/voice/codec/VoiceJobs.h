#pragma once
// The voice content codec off the main loop: encoding a recording when it is sent and decoding a
// content when it is played run on the worker pool, and their result comes back on the thread of
// `context` (the main loop), in order of completion. Nothing runs when `context` is gone by then.
// The bytes are those of EncodeVoice/DecodeVoice.
//
// Call on the thread of `context`.

#include "voice/codec/VoiceCodec.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorrel::voice {

void EncodeVoiceAsync(std::vector<float> samples, QObject* context, std::function<void(EncodedVoice)> done);

// `done` gets the samples, or nullopt and the decoding error's text.
void DecodeVoiceAsync(QString content, QObject* context,
                      std::function<void(std::optional<std::vector<float>>, QString error)> done);

} // namespace quorrel::voice
