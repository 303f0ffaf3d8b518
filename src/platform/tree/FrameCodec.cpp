#include "platform/tree/FrameCodec.h"

namespace quorrel::tree::detail {

namespace {

// A bigger count than any sane message needs (1.6 GB); refuse it rather than buffer forever.
constexpr qsizetype kMaxSegments = 100000;

} // namespace

QStringList splitMessage(const QString& message, qsizetype maxUnits)
{
    if (message.size() <= maxUnits)
        return {message};
    QStringList segments;
    qsizetype start = 0;
    while (start < message.size()) {
        qsizetype length = std::min(maxUnits, message.size() - start);
        // Keep a high surrogate together with its low one in the next segment.
        if (start + length < message.size() && length > 1 && message.at(start + length - 1).isHighSurrogate())
            --length;
        segments.append(message.mid(start, length));
        start += length;
    }
    segments.prepend(QString::number(segments.size()));
    return segments;
}

FrameAssembler::Outcome FrameAssembler::push(const QString& frame)
{
    if (_expected == 0 && frame.size() <= 6) {
        bool isNumber = false;
        const qsizetype count = frame.toLongLong(&isNumber);
        if (isNumber) {
            if (count < 0 || count > kMaxSegments)
                return {std::nullopt, QStringLiteral("bad segment count ") + frame};
            _expected = count; // 0 is the peer's keep-alive: nothing follows
            _segments.clear();
            return {};
        }
    }
    if (_expected == 0)
        return {frame, {}};
    _segments.append(frame);
    if (_segments.size() < _expected)
        return {};
    QString message = _segments.join(QString());
    reset();
    return {std::move(message), {}};
}

void FrameAssembler::reset()
{
    _expected = 0;
    _segments.clear();
}

} // namespace quorrel::tree::detail
