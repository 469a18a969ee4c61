// The WAV reader: a table of good files (mono, stereo, extensible, odd chunks) and
// of bad ones (truncated, wrong formats, huge declared sizes), each refusal naming
// the file; the size limit applied before a file is read; the shipped sounds.
#include "engine/audio/WavFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low 16 bits, low byte first, as WAV numbers are laid out: 22050 is 0x5622 and goes
// out as 22 56. The wide parameter lets Put32 and the computed block align come in without a cast;
// higher bits are dropped.
void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(Bytes& out, std::uint32_t value) {
    // The low half goes first, so the four bytes together are little-endian too.
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Reads exactly four characters and writes no terminator, so a three-letter id such as "fmt " must
// carry its trailing space.
void PutId(Bytes& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}

// The pieces of a WAV file a case may change.
struct WavLayout {
    std::uint16_t Format = 1;
    std::uint16_t Channels = 1;
    std::uint32_t Rate = 22050;
    std::uint16_t Bits = 16;
    std::int32_t BlockAlign = -1;  // -1: channels * bits / 8
    // Chosen for exact results: divided by 32768 they give 0, 0.5, -1 and 32767/32768, both ends
    // of the range included. With two channels they are read as left, right, left, right.
    std::vector<std::int16_t> Samples{0, 16384, -32768, 32767};
    // 64 bits wide so that any 32-bit size fits beside the -1 marker, 0xFFFFFFF0 included.
    std::int64_t DeclaredData = -1;  // -1: the real size
};

// Yields 24 bytes: id and size take 8, the body 16. The extensible case relies on the body
// starting at offset 8.
Bytes FmtChunk(const WavLayout& layout) {
    Bytes chunk;
    PutId(chunk, "fmt ");
    Put32(chunk, 16);
    Put16(chunk, layout.Format);
    Put16(chunk, layout.Channels);
    Put32(chunk, layout.Rate);
    // Mono 16-bit gives 1 * 16 / 8 = 2, stereo 4. Only a case that sets BlockAlign gets a value
    // that disagrees with the channels and bits.
    const auto align = layout.BlockAlign >= 0 ? static_cast<std::uint32_t>(layout.BlockAlign) : layout.Channels * layout.Bits / 8u;
    Put32(chunk, layout.Rate * align);
    Put16(chunk, align);
    Put16(chunk, layout.Bits);
    return chunk;
}

// Samples go out as 16 bits whatever Bits or Format says, so the 8-bit and float cases differ from
// a good file in the fmt chunk alone. The size is therefore even and needs no pad byte.
Bytes DataChunk(const WavLayout& layout) {
    Bytes chunk;
    PutId(chunk, "data");
    const auto size = static_cast<std::uint32_t>(layout.Samples.size() * 2);
    // A declared size changes the header only; the bytes that follow stay the real samples.
    Put32(chunk, layout.DeclaredData >= 0 ? static_cast<std::uint32_t>(layout.DeclaredData) : size);
    for (std::int16_t sample : layout.Samples) Put16(chunk, static_cast<std::uint16_t>(sample));
    return chunk;
}

// The RIFF size counts "WAVE" and the chunks but not the 8 bytes before them: a default file has 4
// + 24 + 16 = 44 there and is 52 bytes long. Chunks are joined as given, so an odd one must bring
// its own pad byte.
Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    PutId(body, "WAVE");
    for (const Bytes& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
    Bytes file;
    PutId(file, "RIFF");
    Put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes Wav(const WavLayout& layout) { return Riff({FmtChunk(layout), DataChunk(layout)}); }

TEST(WavFile, GoodFilesDecodeToMonoSamples) {
    Bytes extensible = FmtChunk({});
    {
        // WAVE_FORMAT_EXTENSIBLE: 40-byte fmt with the PCM sub-format GUID.
        Bytes chunk;
        PutId(chunk, "fmt ");
        Put32(chunk, 40);
        // Skips the id and the size 16 of the plain chunk, since this one declares 40, and keeps
        // its 16-byte body.
        chunk.insert(chunk.end(), extensible.begin() + 8, extensible.end());
        // These two bytes overwrite the format field, 1, with 0xFFFE, the code for extensible.
        chunk[8] = 0xFE;
        chunk[9] = 0xFF;
        // The size of the extension: 2 bytes of valid bits, 4 of channel mask and 16 of sub-format
        // make 22, and 16 + 2 + 22 is the declared 40.
        Put16(chunk, 22);
        Put16(chunk, 16);
        Put32(chunk, 0x4);
        Put16(chunk, 1);  // sub-format: PCM
        // Fills the sub-format up to 16 bytes after the 2-byte code.
        for (int i = 0; i < 14; ++i) chunk.push_back(0);
        extensible = chunk;
    }
    Bytes list;
    PutId(list, "LIST");
    Put32(list, 3);  // odd: followed by a pad byte
    // The reader has to step over 3 + 1 bytes here; without the pad it would look for the next id
    // one byte too early and miss "data".
    list.insert(list.end(), {'a', 'b', 'c', 0});
    Bytes partial = DataChunk({});
    // Lowers the declared size from 8 to 7 while all 8 bytes stay in the file, so nothing is cut
    // short: 7 / 2 leaves 3 frames.
    partial[4] = 7;  // 3 whole frames and half of the fourth
    Bytes wrongRiffSize = Wav({});
    // Turns the RIFF size from 44 into 255, more than the file holds; the chunks must be read all
    // the same.
    wrongRiffSize[4] = 0xFF;

    struct Case {
        const char* name;
        Bytes file;
        int rate;
        std::vector<float> samples;
    };
    // Stereo frames are averaged: (16384 - 16384) / 2 = 0, and (-8192 + 0) / 2 = -4096, which is
    // -0.125. Every expected value has an exact float, so the comparison below needs no tolerance.
    const Case cases[] = {
        {"mono", Wav({}), 22050, {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
        {"stereo is mixed down", Wav({.Channels = 2, .Rate = 44100, .Samples = {16384, -16384, 32767, 32767, -8192, 0}}),
         44100, {0.0f, 32767 / 32768.0f, -0.125f}},
        {"extensible PCM", Riff({extensible, DataChunk({})}), 22050, {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
        {"odd chunk before the data", Riff({FmtChunk({}), list, DataChunk({})}), 22050,
         {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
        {"partial last frame dropped", Riff({FmtChunk({}), partial}), 22050, {0.0f, 0.5f, -1.0f}},
        {"RIFF size disagreeing with the file", wrongRiffSize, 22050, {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
        {"48 kHz", Wav({.Rate = 48000}), 48000, {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Engine::WavResult result = Engine::ParseWav(c.file, "audio/knock.wav");
        // Stops here on a refusal, because the lines below reach through Clip.
        ASSERT_TRUE(result) << result.Error;
        EXPECT_EQ(result.Clip->Name(), "knock");
        EXPECT_EQ(result.Clip->SampleRate(), c.rate);
        const auto samples = result.Clip->Samples();
        EXPECT_EQ(std::vector<float>(samples.begin(), samples.end()), c.samples);
    }
}

TEST(WavFile, BadFilesAreRefusedWithTheFileAndTheReason) {
    Bytes fmtCut = Riff({FmtChunk({})});
    // 12 bytes of RIFF header, 8 of chunk header, then the start of the body.
    fmtCut.resize(12 + 8 + 6);  // the fmt chunk declares 16 bytes; 6 follow
    Bytes shortFmt;
    PutId(shortFmt, "fmt ");
    Put32(shortFmt, 10);
    // All ten declared bytes are there, so the refusal must be for the size and not for
    // truncation.
    for (int i = 0; i < 10; ++i) shortFmt.push_back(1);
    Bytes dataCut = Wav({});
    dataCut.resize(dataCut.size() - 3);

    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    const Case cases[] = {
        {"empty", {}, "not a WAV file"},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV file"},
        {"header only", Riff({}), "no fmt chunk"},
        {"fmt cut short", fmtCut, "truncated: the fmt chunk declares 16 bytes"},
        {"fmt too small", Riff({shortFmt, DataChunk({})}), "needs at least 16"},
        {"float samples", Wav({.Format = 3, .Bits = 32}), "sample format is 3"},
        {"8-bit", Wav({.Bits = 8}), "8-bit"},
        {"six channels", Wav({.Channels = 6}), "6 channels"},
        {"rate too low", Wav({.Rate = 1000}), "sample rate 1000 Hz"},
        {"rate too high", Wav({.Rate = 400000}), "sample rate 400000 Hz"},
        {"block align lies", Wav({.BlockAlign = 7}), "block align 7"},
        {"data before fmt", Riff({DataChunk({}), FmtChunk({})}), "before the fmt chunk"},
        {"data cut short", dataCut, "truncated: the data chunk declares 8 bytes, only 5 follow"},
        {"huge declared data", Wav({.DeclaredData = 0xFFFFFFF0}), "declares 4294967280 bytes"},
        {"no samples", Wav({.Samples = {}}), "holds no samples"},
        {"no data chunk", Riff({FmtChunk({})}), "no data chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Engine::WavResult result = Engine::ParseWav(c.file, "audio/bad.wav");
        EXPECT_FALSE(result);
        // rfind from position 0 can match only at the start, so this checks that the message
        // begins with the name passed in.
        EXPECT_EQ(result.Error.rfind("audio/bad.wav: ", 0), 0u) << result.Error;
        EXPECT_NE(result.Error.find(c.reason), std::string::npos) << result.Error;
    }
}

class WavFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed and the test's name go into the path, so the tests of this fixture do not share
        // a folder.
        folder = std::filesystem::temp_directory_path() /
                 ("ombrask-wav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(WavFileOnDisk, FileAboveTheLimitIsRefusedBeforeItIsRead) {
    const std::filesystem::path path = folder / "huge.wav";
    {
        // The inner scope closes the stream, so the header is on disk before the file is resized.
        std::ofstream out(path, std::ios::binary);
        const Bytes header = Wav({});
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    }
    // One byte above the limit is the smallest size that must be refused.
    std::filesystem::resize_file(path, Engine::kMaxWavBytes + 1);  // sparse: costs no disk
    const Engine::WavResult result = Engine::ReadWavFile(path, "audio/huge.wav");
    EXPECT_FALSE(result);
    EXPECT_NE(result.Error.find("audio/huge.wav: the file is " + std::to_string(Engine::kMaxWavBytes + 1) + " bytes"),
              std::string::npos)
        << result.Error;
}

TEST_F(WavFileOnDisk, MissingFileIsAnErrorNamingIt) {
    // The message must use the name given as second argument, not the path in the temporary
    // folder.
    const Engine::WavResult result = Engine::ReadWavFile(folder / "gone.wav", "audio/gone.wav");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Error.rfind("audio/gone.wav: cannot open", 0), 0u) << result.Error;
}

TEST(WavFile, ShippedSoundsLoadAsShortAudibleClips) {
    for (const char* name : {"chop", "throw", "grunt", "death"}) {
        SCOPED_TRACE(name);
        std::string error;
        const auto clip = Engine::AudioClip::Load(std::string("audio/") + name + ".wav", error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->Name(), name);
        EXPECT_GT(clip->Length(), 0.05);
        EXPECT_LT(clip->Length(), 1.0);
        // A silent or very faint file would fail here; 1 is the most a 16-bit sample can reach, at
        // -32768.
        EXPECT_GT(clip->Peak(), 0.5f);
        EXPECT_LE(clip->Peak(), 1.0f);
    }
}

}  // namespace
