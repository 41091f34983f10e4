// The WAV reader on any bytes: AddressSanitizer stops a read outside them, and a file it accepts
// must hold whole frames of a format it plays, no more of them than the bytes could carry.
#include "wav_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The fewest bytes a file needs besides its samples: the RIFF header, a 16-byte fmt chunk and
// the data chunk's header.
constexpr qsizetype headerBytes = 12 + 8 + 16 + 8;

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "wav_fuzzer: %s\n", promise);
    std::abort();
}

// A sample's size in the file: 24-bit ones are widened to 32 when decoded.
int smallestFileSampleSize(PcmFormat::Sample sample) {
    switch (sample) {
    case PcmFormat::Sample::UInt8:
        return 1;
    case PcmFormat::Sample::Int16:
        return 2;
    case PcmFormat::Sample::Int32:
        return 3;
    case PcmFormat::Sample::Float:
        return 4;
    }
    return 4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    const WavFile file = WavFile::parse(bytes);
    if (!file.isValid()) {
        if (file.error().isEmpty() || !file.samples().isEmpty() || file.frameCount() != 0)
            broken("a refused file has samples or no reason");
        return 0;
    }
    const PcmFormat& format = file.format();
    if (format.channels != 1 && format.channels != 2)
        broken("an accepted file has neither one channel nor two");
    if (format.sampleRate < 8000 || format.sampleRate > 192000)
        broken("an accepted file has a sample rate outside the range played");
    if (file.frameCount() <= 0)
        broken("an accepted file has no frames");
    if (file.samples().size() != file.frameCount() * format.bytesPerFrame())
        broken("an accepted file holds part of a frame");
    if (file.frameCount() * format.channels * smallestFileSampleSize(format.sample) >
        bytes.size() - headerBytes)
        broken("an accepted file has more frames than its bytes could carry");
    return 0;
}
