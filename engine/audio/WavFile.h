// Reading clips from WAV files: RIFF/WAVE with 16-bit PCM samples, mono or stereo
// (stereo is mixed down to mono), at any rate the clips allow. The reader trusts
// nothing in the file: every chunk size is checked against the bytes really there
// before anything is read or allocated, and files above kMaxWavBytes are refused
// before they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

class AudioClip;

/// Largest WAV file the reader accepts, in bytes (about three minutes of 16-bit
/// stereo at 48 kHz; the game's sounds are a few kilobytes).
inline constexpr std::uintmax_t kMaxWavBytes = std::uintmax_t{32} * 1024 * 1024;

struct WavResult {
    /// The decoded clip, or null when the file was refused.
    std::shared_ptr<AudioClip> Clip;
    /// Why it was refused: "<file>: <reason>"; empty on success.
    std::string Error;
    explicit operator bool() const { return Clip != nullptr; }
};

/// Decodes a whole WAV file held in memory. `fileName` names the file in errors and
/// becomes the clip's name (without folder and extension).
WavResult ParseWav(std::span<const std::uint8_t> bytes, std::string_view fileName);

/// Reads and decodes the WAV file at `path`; `displayName` (the path under assets/)
/// names it in errors.
WavResult ReadWavFile(const std::filesystem::path& path, std::string_view displayName);

}  // namespace Engine
