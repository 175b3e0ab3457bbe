// The audio subsystem's record on the runtime state: the mixer, the output
// (started with the first sound), the sound being played and the speaker's
// registers. Going away with the runtime state, it stops the output, which
// completes a capture file.
#pragma once

#include "audio/mixer.hpp"
#include "audio/output.hpp"
#include "audio/speaker.hpp"
#include "loader/runtime_state.hpp"

#include <memory>
#include <optional>

namespace basalt::audio {

struct AudioState : SubsystemState {
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Audio;

    ~AudioState() override { output.reset(); }

    // Starts the output the first time it is needed.
    Mixer& started_mixer(const RuntimeState&);
    // Brings the speaker voice in line with the speaker's registers.
    void update_speaker(const RuntimeState&);
    Diagnostics diagnostics() const { return m_diagnostics; }

    Mixer mixer;
    Frames sound;         // the frames the Sound voice plays from
    Speaker speaker;
    std::optional<double> speaker_tone; // what the Speaker voice sounds
    std::unique_ptr<AudioOutput> output;

private:
    Diagnostics m_diagnostics = Diagnostics::Quiet;
};

}
