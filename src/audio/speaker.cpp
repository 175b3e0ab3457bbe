#include "audio/speaker.hpp"

#include <cmath>

namespace basalt::audio {

namespace {

constexpr uint8_t kGate = 0x01;
constexpr uint8_t kSpeakerData = 0x02;
constexpr uint8_t kRefreshBit = 0x10;
constexpr uint8_t kTimerOutputBit = 0x20;

}

void Speaker::write(uint32_t port, uint8_t value)
{
    switch (port) {
    case 0x43: {
        // Only channel 2 drives the speaker; control words of the other
        // channels (and the read-back and latch commands) change nothing here.
        if ((value >> 6) != 2 || ((value >> 4) & 3) == 0)
            return;
        m_access = (value >> 4) & 3;
        m_mode = (value >> 1) & 7;
        m_low_next = true;
        m_counting = false;
        return;
    }
    case 0x42:
        if (m_access == 1) {
            m_divisor = value;
        } else if (m_access == 2) {
            m_divisor = static_cast<uint16_t>(value << 8);
        } else if (m_low_next) {
            m_pending_low = value;
            m_low_next = false;
            return;
        } else {
            m_divisor = static_cast<uint16_t>(value << 8 | m_pending_low);
            m_low_next = true;
        }
        m_counting = true;
        m_loaded = std::chrono::steady_clock::now();
        return;
    case 0x61:
        m_control = value;
        return;
    default:
        return;
    }
}

bool Speaker::timer_output_high() const
{
    if (!(m_control & kGate) || !m_counting || !square_wave_mode())
        return true;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_loaded).count();
    double cycles = seconds * frequency();
    return cycles - std::floor(cycles) < 0.5;
}

uint8_t Speaker::read_control()
{
    // Bit 4 follows the memory refresh, which programs poll to time short
    // waits: it flips at every read so that such loops always move on.
    m_refresh = !m_refresh;
    uint8_t value = m_control & 0x0F;
    if (m_refresh)
        value |= kRefreshBit;
    if (timer_output_high())
        value |= kTimerOutputBit;
    return value;
}

std::optional<double> Speaker::tone() const
{
    if ((m_control & (kGate | kSpeakerData)) != (kGate | kSpeakerData) || !m_counting || !square_wave_mode())
        return std::nullopt;
    return frequency();
}

}
