// quorrelctl voice: a WAV recording to a voice message's content text, and back.

#include "CommandGroup.h"

#include "voice/codec/VoiceCodec.h"
#include "voice/codec/WavFile.h"

namespace quorrel::ctl {
namespace {

// A view without a copy: the string must outlive the span.
std::span<const unsigned char> asBytes(const std::string& text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

int encode(const Args& args)
{
    ExpectAtMost(args, 2, "voice encode IN.wav");
    auto input = Positional(args, 1);
    // A missing file is an error here, whereas decode falls back to standard input.
    if (!input)
        throw UsageError("voice encode needs a WAV file (or - for standard input)");
    // The string from ReadInput lives until this statement ends, which keeps the span valid
    // throughout ReadMonoWav.
    std::vector<float> samples = voice::ReadMonoWav(asBytes(ReadInput(input)));
    WriteOutput(std::nullopt, voice::EncodeVoice(samples).content + "\n");
    return 0;
}

int decode(const Args& arguments)
{
    Args args = arguments;
    auto output = TakeOption(args, "-o");
    ExpectAtMost(args, 2, "voice decode [-o OUT.wav] [FILE]");
    // Dropping one line break undoes the one encode appends, so its output can be piped straight
    // in.
    std::vector<float> samples = voice::DecodeVoice(ReadInputLine(Positional(args, 1)));
    std::vector<unsigned char> wav = voice::WriteFloatWav(samples);
    WriteOutput(output, std::string(wav.begin(), wav.end()));
    return 0;
}

} // namespace

int VoiceMain(const Args& args)
{
    // The command stays at index 0 of the arguments passed on, which is why both functions look
    // for their file at index 1.
    if (!args.empty() && args[0] == "encode")
        return encode(args);
    if (!args.empty() && args[0] == "decode")
        return decode(args);
    throw UsageError("expected encode or decode");
}

} // namespace quorrel::ctl
