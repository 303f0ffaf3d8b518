// The voice decoder: any content text gives samples or VoiceDecodeError, within the inflate bound;
// samples it gives encode again to a content that decodes to the same count.

#include "voice/codec/VoiceCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quorrel::voice;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    try {
        // A small bound too, so the limit's own path is reached by short inputs.
        const auto samples = DecodeVoice(content, 1 << 16);
        const auto again = DecodeVoice(EncodeVoice(samples).content);
        if (again.size() != samples.size()) {
            std::abort();
        }
    } catch (const VoiceDecodeError&) {
    }
    return 0;
}
