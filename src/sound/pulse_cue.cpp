/*
 * Builds the record a cue is streamed from: a label, a PulseAudio sample spec and the bytes. The
 * samples go over unconverted, so the native-endian formats must match the layout PcmFormat
 * describes.
 */
#include "pulse_cue.h"

#include "pulse_identity.h"
#include "wav_file.h"

#include <QFileInfo>

#include <cstdint>

namespace {

pa_sample_format_t sampleFormatOf(PcmFormat::Sample sample) {
    switch (sample) {
    case PcmFormat::Sample::UInt8:
        return PA_SAMPLE_U8;
    case PcmFormat::Sample::Int16:
        return PA_SAMPLE_S16NE;
    case PcmFormat::Sample::Int32:
        return PA_SAMPLE_S32NE;
    case PcmFormat::Sample::Float:
        return PA_SAMPLE_FLOAT32NE;
    }
    return PA_SAMPLE_INVALID;
}

} // namespace

PulseCue PulseCue::of(const QString& path, const WavFile& file) {
    const PcmFormat& format = file.format();
    // Only the last suffix is dropped, so "a.b.wav" is labelled "a.b" after the application name.
    return {std::string(pulseIdentity::applicationName) + ": " +
                QFileInfo(path).completeBaseName().toUtf8().toStdString(),
            {sampleFormatOf(format.sample), std::uint32_t(format.sampleRate),
             std::uint8_t(format.channels)},
            file.samples()};
}
