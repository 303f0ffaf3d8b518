#pragma once
// The database protocol's framing (internal): one JSON message per text frame, long messages
// sent as a count frame followed by that many segments.

#include <QString>
#include <QStringList>

#include <optional>

namespace quorrel::tree::detail {

// Frames longer than this many UTF-16 units are split.
inline constexpr qsizetype kMaxFrameUnits = 16384;

// The frames to send for one serialized message: the message itself when it fits, otherwise
// the decimal segment count, then segments of at most `maxUnits` units, never cutting a
// surrogate pair (so every frame is valid UTF-8 on the wire).
[[nodiscard]] QStringList splitMessage(const QString& message, qsizetype maxUnits = kMaxFrameUnits);

// Reassembles incoming frames into messages. Not thread-safe.
class FrameAssembler {
public:
    struct Outcome {
        std::optional<QString> message; // a complete message, when this frame finished one
        QString error;                  // non-empty when the frame could not be used
    };

    // A frame of at most 6 characters that reads as a number announces that many segments;
    // "0" is a keep-alive. Any other frame is a whole message, or the next segment.
    Outcome push(const QString& frame);
    void reset();

private:
    qsizetype _expected = 0;
    QStringList _segments;
};

} // namespace quorrel::tree::detail
