// The WAV reader (see WavFile.h). Layout of the files it accepts:
//   "RIFF" <u32 size> "WAVE", then chunks of <4-byte id> <u32 size> <size bytes>
//   [pad byte when size is odd]; "fmt " comes before "data"; other chunks
//   (LIST, fact, cue ...) are skipped. All numbers are little-endian.
#include "engine/audio/WavFile.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Engine {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Reads without a bounds check, as U32 and IdIs do: the caller must have made sure that the bytes
// from `at` exist.
std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) {
    // Each byte is widened to 32 unsigned bits before its shift; a plain byte would promote to
    // int, and 0xFF << 24 does not fit there.
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

bool IdIs(std::span<const std::uint8_t> bytes, std::size_t at, const char (&id)[5]) {
    for (std::size_t i = 0; i < 4; ++i)
        if (bytes[at + i] != static_cast<std::uint8_t>(id[i])) return false;
    return true;
}

// Drops folders and the last extension: "audio/chop.wav" becomes "chop".
std::string ClipName(std::string_view fileName) {
    return std::filesystem::path(fileName).stem().string();
}

struct Format {
    std::uint16_t Channels = 0;
    std::uint32_t SampleRate = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
};

// Checks the fmt chunk; empty when it is one the reader decodes, else why not.
std::string ReadFormat(std::span<const std::uint8_t> chunk, Format& format) {
    // The fixed fields end at byte 15 (BitsPerSample is at 14), so this one check covers every
    // read below except the sub-format.
    if (chunk.size() < 16) return "the fmt chunk is " + std::to_string(chunk.size()) + " bytes, needs at least 16";
    std::uint16_t tag = U16(chunk, 0);
    if (tag == kFormatExtensible) {
        // The real format is the first two bytes of the sub-format GUID at offset 24.
        if (chunk.size() < 40) return "the extensible fmt chunk is too short for its sub-format";
        tag = U16(chunk, 24);
    }
    // Filled before the checks so that the messages can quote the values; after a failure `format`
    // holds rejected numbers and must not be used.
    format.Channels = U16(chunk, 2);
    format.SampleRate = U32(chunk, 4);
    format.BlockAlign = U16(chunk, 12);
    format.BitsPerSample = U16(chunk, 14);
    if (tag != kFormatPcm)
        return "the sample format is " + std::to_string(tag) + ", only PCM (1) is read; re-export as 16-bit PCM";
    if (format.BitsPerSample != 16)
        return "samples are " + std::to_string(format.BitsPerSample) + "-bit, only 16-bit is read; re-export as 16-bit PCM";
    if (format.Channels != 1 && format.Channels != 2)
        return std::to_string(format.Channels) + " channels, only mono or stereo is read";
    if (format.SampleRate < static_cast<std::uint32_t>(AudioClip::kMinSampleRate) ||
        format.SampleRate > static_cast<std::uint32_t>(AudioClip::kMaxSampleRate))
        return "sample rate " + std::to_string(format.SampleRate) + " Hz is outside " +
               std::to_string(AudioClip::kMinSampleRate) + ".." + std::to_string(AudioClip::kMaxSampleRate) + " Hz";
    // Mono needs 2 and stereo 4. ParseWav divides by BlockAlign and steps through frames with it,
    // so this check also rules out a zero divisor and reads outside a frame.
    if (format.BlockAlign != format.Channels * 2)
        return "block align " + std::to_string(format.BlockAlign) + " does not match " +
               std::to_string(format.Channels) + " channels of 16 bits";
    return {};
}

}  // namespace

// Walks the chunks once, keeping the latest fmt chunk, and returns at the first data chunk;
// whatever follows that is not looked at. Every failure goes through `fail`, which puts the file
// name before the reason.
WavResult ParseWav(std::span<const std::uint8_t> bytes, std::string_view fileName) {
    WavResult result;
    auto fail = [&](const std::string& why) {
        result.Error = std::string(fileName) + ": " + why;
        return result;
    };
    if (bytes.size() > kMaxWavBytes)
        return fail("the file is " + std::to_string(bytes.size()) + " bytes, more than the limit of " +
                    std::to_string(kMaxWavBytes));
    // The length test must come first, since IdIs reads up to byte 11.
    if (bytes.size() < 12 || !IdIs(bytes, 0, "RIFF") || !IdIs(bytes, 8, "WAVE"))
        return fail("not a WAV file (no RIFF/WAVE header)");

    Format format;
    bool haveFormat = false;
    std::size_t at = 12;
    // Chunk sizes are compared with what remains, never added to `at` unchecked.
    while (bytes.size() - at >= 8) {
        // `at` never exceeds bytes.size(), so the unsigned subtraction in the loop condition
        // cannot wrap, and at least 8 header bytes are present here.
        const std::uint32_t size = U32(bytes, at + 4);
        const std::size_t body = at + 8;
        const std::size_t remaining = bytes.size() - body;
        if (IdIs(bytes, at, "fmt ")) {
            if (size > remaining) return fail("truncated: the fmt chunk declares " + std::to_string(size) + " bytes");
            const std::string why = ReadFormat(bytes.subspan(body, size), format);
            if (!why.empty()) return fail(why);
            haveFormat = true;
        } else if (IdIs(bytes, at, "data")) {
            if (!haveFormat) return fail("the data chunk comes before the fmt chunk");
            // Once this passes, every sample offset below lies inside `bytes`, because the frames
            // cover at most `size` bytes from `body`.
            if (size > remaining)
                return fail("truncated: the data chunk declares " + std::to_string(size) + " bytes, only " +
                            std::to_string(remaining) + " follow");
            // For example, 10 bytes of stereo give 10 / 4 = 2 frames, and the last 2 bytes are
            // ignored.
            const std::size_t frames = size / format.BlockAlign;  // a partial last frame is dropped
            if (frames == 0) return fail("the data chunk holds no samples");
            if (frames > AudioClip::kMaxFrames)
                return fail(std::to_string(frames) + " frames, more than the limit of " +
                            std::to_string(AudioClip::kMaxFrames));
            std::vector<float> samples(frames);
            // Maps 16-bit samples to [-1, 1): -32768 becomes -1, and 32767 just under 1.
            constexpr float kScale = 1.0f / 32768.0f;
            for (std::size_t frame = 0; frame < frames; ++frame) {
                const std::size_t offset = body + frame * format.BlockAlign;
                float sum = 0;
                for (std::size_t channel = 0; channel < format.Channels; ++channel)
                    sum += static_cast<float>(static_cast<std::int16_t>(U16(bytes, offset + channel * 2)));
                // Stereo is mixed down to mono by averaging, which keeps the sum in range: left
                // 16384 and right 0 give 16384 / 32768 / 2 = 0.25.
                samples[frame] = sum * kScale / static_cast<float>(format.Channels);
            }
            result.Clip = AudioClip::FromSamples(ClipName(fileName), std::move(samples),
                                                 static_cast<int>(format.SampleRate));
            return result;
        }
        if (size > remaining) break;  // a trailing chunk cut short: nothing more to find
        at = body + size;
        // Skips the pad byte: a 5-byte chunk whose body starts at 20 ends at 25, and the next
        // header is at 26. A file that ends without its pad byte is accepted, and the bound keeps
        // `at` from passing the end.
        if ((size & 1u) && at < bytes.size()) ++at;
    }
    // Also reached when a cut-off chunk of another kind ended the loop, so the message names what
    // had not been found by then.
    return fail(haveFormat ? "no data chunk" : "no fmt chunk");
}

// Loads the whole file and leaves the decoding to ParseWav. `path` is only used to open it;
// messages and the clip's name come from `displayName`.
WavResult ReadWavFile(const std::filesystem::path& path, std::string_view displayName) {
    WavResult result;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        result.Error = std::string(displayName) + ": cannot open (" + error.message() + ")";
        return result;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory; ParseWav
    // repeats the test for callers that bring their own bytes.
    if (size > kMaxWavBytes) {
        result.Error = std::string(displayName) + ": the file is " + std::to_string(size) +
                       " bytes, more than the limit of " + std::to_string(kMaxWavBytes);
        return result;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that has become shorter since its size was taken fails here, as read() must deliver
    // every byte asked for. An empty file passes and is turned down by ParseWav for its missing
    // header.
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        result.Error = std::string(displayName) + ": cannot read the file";
        return result;
    }
    return ParseWav(bytes, displayName);
}

}  // namespace Engine
