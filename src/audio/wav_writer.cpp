/*
 * Writes a WAV file of 16-bit PCM as it grows: the constructor opens the file and writes a 44-byte
 * header with a zero data size, and each append adds a block, rewrites the header with the new
 * size and flushes.
 */
#include "audio/wav_writer.hpp"

#include "values/runtime_error.hpp"

#include <cerrno>
#include <cstring>

namespace basalt::audio {

namespace {

// The data size field is 32 bits; a capture stops growing at the largest size
// it can describe (over six hours of stereo sound).
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// Little-endian stores, as the WAV fields require, whatever the host's byte order.
void put_u16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put_u32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}

WavWriter::WavWriter(const std::string& path, int rate, int channels) : m_rate(rate), m_channels(channels)
{
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file)
        throw RuntimeError("cannot write the audio capture file '" + path + "': " + std::strerror(errno));
    write_header();
}

WavWriter::~WavWriter()
{
    if (m_file)
        std::fclose(m_file);
}

void WavWriter::write_header()
{
    // Written at offset 0, after which the position goes back to the end so the next block lands
    // after the data; for 44100 Hz stereo the byte rate is 176400 and the block align 4.
    uint8_t header[44];
    // No bits are lost in the cast, since append keeps m_data_bytes at or below kMaxDataBytes.
    const uint32_t data = static_cast<uint32_t>(m_data_bytes);
    std::memcpy(header, "RIFF", 4);
    put_u32(header + 4, 36 + data);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put_u32(header + 16, 16);
    put_u16(header + 20, 1); // PCM
    put_u16(header + 22, static_cast<uint16_t>(m_channels));
    put_u32(header + 24, static_cast<uint32_t>(m_rate));
    put_u32(header + 28, static_cast<uint32_t>(m_rate * m_channels * 2));
    put_u16(header + 32, static_cast<uint16_t>(m_channels * 2));
    put_u16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put_u32(header + 40, data);
    std::fseek(m_file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, m_file);
    std::fseek(m_file, 0, SEEK_END);
}

void WavWriter::append(std::span<const int16_t> samples)
{
    const uint64_t bytes = samples.size() * sizeof(int16_t);
    // A block that would pass the limit is dropped whole; a later, smaller block may still fit.
    if (samples.empty() || m_data_bytes + bytes > kMaxDataBytes)
        return;
    // WAV samples are little-endian, as is every machine this runs on.
    std::fwrite(samples.data(), sizeof(int16_t), samples.size(), m_file);
    m_data_bytes += bytes;
    write_header();
    std::fflush(m_file);
}

}
