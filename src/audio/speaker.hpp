// The PC speaker as programs see it through the I/O ports: channel 2 of the
// 8253 interval timer (control word on port 0x43, count on port 0x42) and the
// system control port 0x61, whose bit 0 gates the timer and bit 1 connects
// its output to the speaker. This class is only the registers; the audio
// state turns what they say into a tone on the mixer.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace basalt::audio {

inline constexpr double kTimerClock = 1193182.0;

class Speaker {
public:
    static bool writable(uint32_t port) { return port == 0x42 || port == 0x43 || port == 0x61; }
    static bool readable(uint32_t port) { return port == 0x61; }

    // Only for ports that writable() or readable() accept.
    void write(uint32_t port, uint8_t value);
    uint8_t read_control();

    // The frequency the speaker sounds at, or nothing when it is silent.
    std::optional<double> tone() const;

private:
    bool square_wave_mode() const { return (m_mode & 3) == 2 || (m_mode & 3) == 3; }
    double frequency() const { return kTimerClock / (m_divisor ? m_divisor : 65536); }
    bool timer_output_high() const;

    uint8_t m_control = 0;     // port 0x61 as last written
    uint8_t m_access = 3;      // 1 low byte, 2 high byte, 3 low then high
    uint8_t m_mode = 3;
    bool m_low_next = true;    // the next byte of a low-then-high count is the low one
    uint8_t m_pending_low = 0;
    uint16_t m_divisor = 0;    // 0 counts 65536
    bool m_counting = false;   // a count has been loaded since the last control word
    bool m_refresh = false;    // bit 4 of port 0x61, which flips at every read
    std::chrono::steady_clock::time_point m_loaded{};
};

}
