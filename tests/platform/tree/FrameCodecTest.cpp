/*
 * Pins both directions of the text framing for long messages. splitMessage turns a message into
 * one frame or into a count followed by that many segments, and FrameAssembler takes frames one at
 * a time and yields the message with the push that completes it. The assembler keeps state between
 * pushes, so the order of the calls in a test decides what each frame means.
 */
#include "platform/tree/FrameCodec.h"

#include <gtest/gtest.h>

using quorrel::tree::detail::FrameAssembler;
using quorrel::tree::detail::kMaxFrameUnits;
using quorrel::tree::detail::splitMessage;

TEST(FrameSplitting, MessagesThatFitGoAsOneFrameWithoutCount)
{
    // The limit is inclusive: a message of exactly kMaxFrameUnits units still goes out whole.
    for (qsizetype size : {qsizetype(2), kMaxFrameUnits}) {
        const QString message(size, u'x');
        EXPECT_EQ(splitMessage(message), QStringList{message}) << size;
    }
}

TEST(FrameSplitting, LongMessageGoesAsCountThenSegments)
{
    // The 40 kB set of the captured session: 3, then 16,384 + 16,384 + 7,302 characters.
    const QString message(16384 * 2 + 7302, u'x');
    const QStringList frames = splitMessage(message);
    ASSERT_EQ(frames.size(), 4);
    // The count covers the segments and not itself, hence 3 in a list of four frames.
    EXPECT_EQ(frames[0], u"3");
    EXPECT_EQ(frames[1].size(), 16384);
    EXPECT_EQ(frames[2].size(), 16384);
    EXPECT_EQ(frames[3].size(), 7302);
    EXPECT_EQ(frames.mid(1).join(QString()), message);
}

TEST(FrameSplitting, NeverCutsASurrogatePair)
{
    // An emoji straddling the boundary moves whole into the next segment.
    const QString message = QString(kMaxFrameUnits - 1, u'x') + QString::fromUtf8("😀") + QString(10, u'y');
    const QStringList frames = splitMessage(message);
    ASSERT_EQ(frames.size(), 3);
    // The emoji takes two UTF-16 units, at indexes kMaxFrameUnits - 1 and kMaxFrameUnits, so a cut
    // at the limit would part them. The first segment ends one unit short instead.
    EXPECT_EQ(frames[1].size(), kMaxFrameUnits - 1);
    EXPECT_TRUE(frames[2].startsWith(QString::fromUtf8("😀")));
    // A lone surrogate does not survive conversion to UTF-8 and back, so equality shows that each
    // segment is valid text by itself.
    for (const QString& frame : frames.mid(1))
        EXPECT_EQ(QString::fromUtf8(frame.toUtf8()), frame);
    EXPECT_EQ(frames.mid(1).join(QString()), message);
}

TEST(FrameAssembly, WholeMessagesSegmentsAndKeepAlive)
{
    FrameAssembler assembler;
    EXPECT_EQ(assembler.push(QStringLiteral(R"({"t":"d"})")).message, QStringLiteral(R"({"t":"d"})"));
    EXPECT_FALSE(assembler.push(QStringLiteral("0")).message); // keep-alive, nothing follows
    EXPECT_FALSE(assembler.push(QStringLiteral("3")).message);
    EXPECT_FALSE(assembler.push(QStringLiteral("{\"a\":")).message);
    EXPECT_FALSE(assembler.push(QStringLiteral("12")).message); // a segment, though it looks like a count
    // The third segment completes the count: {"a": and 12 and 3} are joined as they came, with no
    // separator.
    EXPECT_EQ(assembler.push(QStringLiteral("3}")).message, QStringLiteral("{\"a\":123}"));
    // A count of one, as some servers send before every message.
    EXPECT_FALSE(assembler.push(QStringLiteral("1")).message);
    EXPECT_EQ(assembler.push(QStringLiteral("{}")).message, QStringLiteral("{}"));
}

TEST(FrameAssembly, RejectsAbsurdCounts)
{
    FrameAssembler assembler;
    EXPECT_FALSE(assembler.push(QStringLiteral("-2")).error.isEmpty());
    EXPECT_FALSE(assembler.push(QStringLiteral("999999")).error.isEmpty());
    // An error leaves no count pending, otherwise this frame would be held as the first of many
    // segments.
    EXPECT_EQ(assembler.push(QStringLiteral("{}")).message, QStringLiteral("{}"));
}
