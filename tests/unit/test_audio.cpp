// The audio module below its output: the speaker's registers, the mixer's
// voices, WAV decoding of the common formats and the capture file.
#include "audio/mixer.hpp"
#include "audio/speaker.hpp"
#include "audio/wav_decoder.hpp"
#include "audio/wav_writer.hpp"
#include "values/runtime_error.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace basalt::audio;

namespace {

using Bytes = std::vector<uint8_t>;

// Rising edges (negative or zero to positive) of the left channel.
int rising_edges(const int16_t* samples, size_t frames)
{
    // Frames are interleaved stereo, so sample 2 × f is frame f's left channel. For example,
    // samples going −5, 0, 7 count one edge, at the step from 0 to 7.
    int edges = 0;
    for (size_t f = 1; f < frames; ++f)
        if (samples[2 * (f - 1)] <= 0 && samples[2 * f] > 0)
            ++edges;
    return edges;
}

// One port write, replayed in order into a fresh speaker.
struct PortWrite {
    uint32_t port;
    uint8_t value;
};

struct SpeakerCase {
    const char* name;
    std::vector<PortWrite> writes;
    // Expected tone in hertz. A tone() with no value is taken as 0 and must match a silent case.
    double frequency; // 0: silent
};

// A count is written low byte then high byte: 0xA9 then 0x04 gives 0x04A9 = 1193, so the tone is
// kTimerClock / 1193. Likewise 0x52 then 0x09 gives 0x952 = 2386. Both the gate bit and the
// speaker bit, value 3, must be set.
TEST(Speaker, RegistersDecideTheTone)
{
    const std::vector<SpeakerCase> cases = {
        {"gate open, timer never programmed", {{0x61, 3}}, 0},
        {"programmed, gate closed", {{0x43, 0xB6}, {0x42, 0xA9}, {0x42, 0x04}}, 0},
        {"programmed, then gate", {{0x43, 0xB6}, {0x42, 0xA9}, {0x42, 0x04}, {0x61, 3}}, kTimerClock / 1193},
        {"gate first, as the tone routine does", {{0x61, 3}, {0x43, 0xB6}, {0x42, 0x52}, {0x42, 0x09}},
         kTimerClock / 0x952},
        {"only the low byte of the count written", {{0x61, 3}, {0x43, 0xB6}, {0x42, 0x52}}, 0},
        {"speaker bit without the gate", {{0x43, 0xB6}, {0x42, 0xA9}, {0x42, 0x04}, {0x61, 2}}, 0},
        {"gate without the speaker bit", {{0x43, 0xB6}, {0x42, 0xA9}, {0x42, 0x04}, {0x61, 1}}, 0},
        {"gate closed again", {{0x43, 0xB6}, {0x42, 0xA9}, {0x42, 0x04}, {0x61, 3}, {0x61, 0}}, 0},
        {"new control word waits for a count",
         {{0x43, 0xB6}, {0x42, 0xA9}, {0x42, 0x04}, {0x61, 3}, {0x43, 0xB6}}, 0},
        {"control word of channel 0 changes nothing",
         {{0x43, 0xB6}, {0x42, 0xA9}, {0x42, 0x04}, {0x61, 3}, {0x43, 0x36}}, kTimerClock / 1193},
        {"low byte only access", {{0x43, 0x96}, {0x42, 100}, {0x61, 3}}, kTimerClock / 100},
        {"high byte only access", {{0x43, 0xA6}, {0x42, 2}, {0x61, 3}}, kTimerClock / 512},
        {"count 0 counts 65536", {{0x43, 0xB6}, {0x42, 0}, {0x42, 0}, {0x61, 3}}, kTimerClock / 65536},
        {"rate generator mode sounds too", {{0x43, 0xB4}, {0x42, 0xA9}, {0x42, 0x04}, {0x61, 3}},
         kTimerClock / 1193},
        {"one-shot mode is silent", {{0x43, 0xB0}, {0x42, 0xA9}, {0x42, 0x04}, {0x61, 3}}, 0},
    };
    // Each case starts from a new speaker, so register state never carries over.
    for (const auto& c : cases) {
        Speaker speaker;
        for (const auto& w : c.writes)
            speaker.write(w.port, w.value);
        EXPECT_DOUBLE_EQ(speaker.tone().value_or(0), c.frequency) << c.name;
    }
}

TEST(Speaker, ControlPortReadsBack)
{
    Speaker speaker;
    // The upper bits written (0xF0) do not read back as written: the low nibble holds 3, bit 0x10
    // flips on each read, and bits 0xC0 read as zero.
    speaker.write(0x61, 0xF3);
    const uint8_t first = speaker.read_control();
    const uint8_t second = speaker.read_control();
    EXPECT_EQ(first & 0x0F, 3);
    EXPECT_EQ(second & 0x0F, 3);
    EXPECT_EQ((first ^ second) & 0x10, 0x10); // the refresh bit flips
    EXPECT_EQ(first & 0xC0, 0);
}

TEST(Mixer, ToneHasItsFrequency)
{
    // kOutputRate frames, which the edge count treats as one second, so 441 rising edges means 441
    // Hz within one edge.
    Mixer mixer;
    mixer.start_tone(Voice::Speaker, 441);
    Frames out(kOutputRate * kOutputChannels);
    mixer.mix(out);
    EXPECT_NEAR(rising_edges(out.data(), kOutputRate), 441, 1);
    EXPECT_EQ(out[0], out[1]); // both channels
    // Above half the output rate nothing can be heard.
    mixer.start_tone(Voice::Speaker, 30000);
    mixer.mix(out);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
}

TEST(Mixer, SampledVoiceLoopsOrEnds)
{
    // Frame f holds f + 1 on the left and −(f + 1) on the right, so each value shows which source
    // frame was played.
    Frames sound;
    for (int f = 0; f < 100; ++f)
        sound.insert(sound.end(), {static_cast<int16_t>(f + 1), static_cast<int16_t>(-f - 1)});
    Mixer mixer;
    mixer.start_frames(Voice::Sound, sound, true);
    Frames out(250 * kOutputChannels);
    mixer.mix(out);
    EXPECT_EQ(out[2 * 99], 100);
    EXPECT_EQ(out[2 * 100], 1);   // the loop starts over
    // Output frame 249 maps to source frame 249 mod 100 = 49, whose right sample is −50.
    EXPECT_EQ(out[2 * 249 + 1], -50);
    EXPECT_TRUE(mixer.playing(Voice::Sound));

    // Restarting the voice without looping replaces the old one. Frames after the hundredth are
    // silence, and the voice then reports it is not playing.
    mixer.start_frames(Voice::Sound, sound, false);
    mixer.mix(out);
    EXPECT_EQ(out[2 * 99], 100);
    EXPECT_EQ(out[2 * 100], 0);   // ended: silence after it
    EXPECT_FALSE(mixer.playing(Voice::Sound));
}

TEST(Mixer, VoicesAddUpAndClip)
{
    // Every sample is 30000, so any positive tone added on top exceeds the 16-bit range. The test
    // expects the first sample clipped to 32767.
    Frames loud(2 * 10, 30000);
    Mixer mixer;
    mixer.start_frames(Voice::Sound, loud, true);
    mixer.start_tone(Voice::Tone, 100);
    Frames out(2 * 10);
    mixer.mix(out);
    EXPECT_EQ(out[0], 32767);
    // With the tone stopped, the looping sound alone comes through unchanged at 30000.
    mixer.stop(Voice::Tone);
    mixer.mix(out);
    EXPECT_EQ(out[0], 30000);
}

TEST(Mixer, WaitEndsWhenTheOutputHasPlayedTheSound)
{
    Frames sound(2 * 4410, 1000);
    Mixer mixer;
    mixer.start_frames(Voice::Sound, sound, false);
    // The generation identifies this start of the voice; the wait is tied to it, not to whatever
    // the voice plays later.
    const uint64_t generation = mixer.generation(Voice::Sound);
    // This thread stands in for the audio output. Twenty blocks of 441 frames take 8820 frames,
    // more than the sound's 4410, so the sound must finish.
    std::thread output([&] {
        Frames block(2 * 441);
        for (int i = 0; i < 20; ++i)
            mixer.mix(block);
    });
    EXPECT_TRUE(mixer.wait_until_stopped(Voice::Sound, generation, std::chrono::seconds(60)));
    EXPECT_FALSE(mixer.playing(Voice::Sound));
    output.join();
}

TEST(Mixer, WaitGivesUpWhenNothingTakesFrames)
{
    Frames sound(2 * 4410, 1000);
    Mixer mixer;
    mixer.start_frames(Voice::Sound, sound, false);
    // No thread mixes, so the sound cannot finish. The wait returns false after 20 ms, and the
    // test still expects the voice not to be playing afterwards.
    EXPECT_FALSE(mixer.wait_until_stopped(Voice::Sound, mixer.generation(Voice::Sound), std::chrono::milliseconds(20)));
    EXPECT_FALSE(mixer.playing(Voice::Sound));
}

// Values are written little-endian, as WAV headers require.
void put_u16(Bytes& b, uint16_t v) { b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
void put_u32(Bytes& b, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        b.push_back(static_cast<uint8_t>(v >> shift));
}

// A PCM WAV image of a 500 Hz square wave lasting 0.1 s.
Bytes square_wav(int rate, int bits, int channels)
{
    Bytes data;
    const int frames = rate / 10;
    for (int f = 0; f < frames; ++f) {
        // The level flips every rate / 1000 frames. At 8000 Hz frames 0 to 7 are high and 8 to 15
        // low, a 16-frame period, which is 500 Hz; 0.1 s holds 50 periods.
        const bool high = (f * 500 * 2 / rate) % 2 == 0;
        for (int c = 0; c < channels; ++c) {
            // 8-bit samples are unsigned around 128, so 192 and 64 sit equally above and below.
            // 16-bit samples are signed, hence ±16000.
            if (bits == 8)
                data.push_back(high ? 192 : 64);
            else
                put_u16(data, static_cast<uint16_t>(high ? 16000 : -16000));
        }
    }
    Bytes wav = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after this field: 4 bytes for WAVE, 24 for the fmt chunk and
    // 8 for the data chunk header make 36, plus the data.
    put_u32(wav, static_cast<uint32_t>(36 + data.size()));
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(wav, 16);
    put_u16(wav, 1);
    put_u16(wav, static_cast<uint16_t>(channels));
    put_u32(wav, static_cast<uint32_t>(rate));
    // Byte rate and block align follow from rate, channels and bits. At 44100 Hz, 16 bits, stereo
    // they are 176400 and 4.
    put_u32(wav, static_cast<uint32_t>(rate * channels * bits / 8));
    put_u16(wav, static_cast<uint16_t>(channels * bits / 8));
    put_u16(wav, static_cast<uint16_t>(bits));
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put_u32(wav, static_cast<uint32_t>(data.size()));
    wav.insert(wav.end(), data.begin(), data.end());
    return wav;
}

TEST(WavDecoder, CommonFormatsBecomeOutputFrames)
{
    struct Format {
        int rate, bits, channels;
    };
    for (const Format f : {Format{8000, 8, 1}, Format{11025, 8, 2}, Format{22050, 16, 1}, Format{44100, 16, 2},
                           Format{48000, 16, 2}, Format{96000, 16, 1}}) {
        SCOPED_TRACE(testing::Message() << f.rate << " Hz, " << f.bits << " bits, " << f.channels << " channels");
        const DecodedSound sound = decode_wav(square_wav(f.rate, f.bits, f.channels));
        ASSERT_TRUE(sound.error.empty()) << sound.error;
        const size_t frames = sound.frames.size() / kOutputChannels;
        // Resampling to the output rate may round the length, so 0.1 s only has to come within 60
        // frames.
        EXPECT_NEAR(static_cast<double>(frames), kOutputRate / 10.0, 60);
        EXPECT_NEAR(rising_edges(sound.frames.data(), frames), 50, 1);
        // Mono comes out on both channels, at the level it had.
        const auto peak = *std::max_element(sound.frames.begin(), sound.frames.end());
        EXPECT_GT(peak, 12000);
        EXPECT_EQ(sound.frames[2 * 100], sound.frames[2 * 100 + 1]);
    }
}

TEST(WavDecoder, RefusesWhatIsNotAWavSound)
{
    Bytes truncated = square_wav(8000, 8, 1);
    truncated.resize(30);
    // The inputs are empty, a RIFF tag with no header, a header cut at 30 bytes before fmt ends,
    // and bytes that are all zero. Each must produce an error message rather than frames.
    for (const Bytes& bytes : {Bytes{}, Bytes{'R', 'I', 'F', 'F', 1, 2, 3}, truncated, Bytes(100, 0)})
        EXPECT_FALSE(decode_wav(bytes).error.empty());
}

TEST(WavWriter, FileIsCompleteAfterEveryBlock)
{
    const std::string path = (std::filesystem::temp_directory_path() / "basalt_capture_test.wav").string();
    {
        WavWriter writer(path, kOutputRate, kOutputChannels);
        const Frames block(2 * 100, 7);
        writer.append(block);
        writer.append(block);
        // Read while still open: the header already counts both blocks.
        const DecodedSound sound = decode_wav([&] {
            std::ifstream file(path, std::ios::binary);
            return Bytes(std::istreambuf_iterator<char>(file), {});
        }());
        ASSERT_TRUE(sound.error.empty()) << sound.error;
        // Two blocks of 100 stereo frames make 200 frames, or 400 samples.
        EXPECT_EQ(sound.frames.size(), 2u * 200);
        EXPECT_EQ(sound.frames[0], 7);
    }
    std::filesystem::remove(path);
    // A path in a directory that does not exist cannot be opened, and the writer is expected to
    // throw a RuntimeError.
    EXPECT_THROW(WavWriter("/nonexistent-dir/x.wav", kOutputRate, kOutputChannels), basalt::RuntimeError);
}

}
