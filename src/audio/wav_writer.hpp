// Writes 16-bit PCM frames to a WAV file as they come. The header is brought
// up to date after every block, so the file is a complete WAV sound at any
// moment, even if the process is killed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace basalt::audio {

class WavWriter {
public:
    // Creates (or truncates) the file; a RuntimeError says why it cannot.
    WavWriter(const std::string& path, int rate, int channels);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void append(std::span<const int16_t> samples);

private:
    void write_header();

    std::FILE* m_file = nullptr;
    int m_rate;
    int m_channels;
    uint64_t m_data_bytes = 0;
};

}
