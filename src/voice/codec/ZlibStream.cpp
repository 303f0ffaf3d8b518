/*
 * Compresses and inflates whole buffers with a libdeflate object made for the one call and owned
 * by a unique_ptr, so no state is carried between calls and a throw still frees it. Compression
 * allocates the worst-case size once and trims it. Inflation guesses a size and starts over with a
 * bigger buffer until the data fits, proves bad or needs more than the cap.
 */
#include "voice/codec/ZlibStream.h"

#include "voice/codec/VoiceCodec.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>

namespace quorrel::voice {
namespace {

constexpr int CompressionLevel = 9;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

} // namespace

std::vector<unsigned char> ZlibCompress(std::span<const unsigned char> data)
{
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(CompressionLevel));
    if (!compressor)
        throw std::bad_alloc();
    // The bound is the largest stream this compressor can make from this many bytes, so the call
    // below cannot run out of room.
    std::vector<unsigned char> stream(libdeflate_zlib_compress_bound(compressor.get(), data.size()));
    std::size_t size =
        libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), stream.data(), stream.size());
    stream.resize(size);
    return stream;
}

std::vector<unsigned char> ZlibInflate(std::span<const unsigned char> stream, std::size_t maxBytes)
{
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        throw std::bad_alloc();
    // libdeflate needs the whole output buffer up front: start from a typical ratio and grow to the cap.
    std::size_t capacity = std::min(maxBytes, std::max<std::size_t>(stream.size() * 4, 64 * 1024));
    for (;;) {
        std::vector<unsigned char> out(capacity);
        std::size_t actualIn = 0;
        std::size_t actualOut = 0;
        auto result = libdeflate_zlib_decompress_ex(decompressor.get(), stream.data(), stream.size(), out.data(),
                                                    out.size(), &actualIn, &actualOut);
        if (result == LIBDEFLATE_SUCCESS) {
            // The _ex call stops at the end of the first stream and reports what it read, so
            // trailing bytes show up here.
            if (actualIn != stream.size())
                throw VoiceDecodeError("voice content has bytes after its zlib stream");
            out.resize(actualOut);
            return out;
        }
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE)
            throw VoiceDecodeError("voice content is not a zlib stream");
        if (capacity >= maxBytes)
            throw VoiceDecodeError("voice content inflates beyond " + std::to_string(maxBytes) + " bytes");
        // With a 10,000-byte stream and a cap of 200,000 the tries are 65,536, 131,072 and 200,000
        // bytes; failing at the cap throws above.
        capacity = std::min(maxBytes, capacity * 2);
    }
}

} // namespace quorrel::voice
