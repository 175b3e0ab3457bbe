#include "loader/runtime_state.hpp"

namespace basalt {

RuntimeState::RuntimeState() : RuntimeState(ZeroFilledStorage{}) { array_descriptors.clear(); }

RuntimeState::RuntimeState(ZeroFilledStorage)
{
    // The argument stores start with room for 50 slots (four levels and more).
    param_strings.resize(50);
    param_values.resize(50);
    param_kinds.resize(50);
    take_level_slots();
}

RuntimeState::~RuntimeState()
{
    // Subsystems may still read the stores while they shut down, so they go
    // first, the last slot first.
    for (auto slot = subsystems.rbegin(); slot != subsystems.rend(); ++slot)
        slot->reset();
}

void RuntimeState::grow_for_level()
{
    // Grow by 12 slots at a time although a level uses 11: programs may count on
    // the slack of the argument stores. The three stores grow together (their
    // rules are the same), so that one size check serves all of them.
    param_values.resize(param_values.size() + 12);
    param_kinds.resize(param_kinds.size() + 12);
    param_strings.resize(param_strings.size() + 12);
    take_level_slots();
}

void RuntimeState::grow_argument_slots(size_t slot)
{
    param_values.resize(slot + 1);
    param_kinds.resize(slot + 1);
    param_strings.resize(slot + 1);
    take_level_slots();
}

void RuntimeState::grow_frames()
{
    while (frames.size() < static_cast<size_t>(call_depth))
        frames.push_back(std::make_unique<Frame>());
}

void RuntimeState::take_level_slots()
{
    const int32_t depth = call_depth;
    const size_t base = depth > 0 ? static_cast<size_t>(depth - 1) * kArgumentSlots : 0;
    if (depth > 0 && base < param_values.size()) {
        m_level_values = param_values.data() + base;
        m_level_kinds = param_kinds.data() + base;
        m_level_slots = param_values.size() - base;
    } else {
        m_level_values = param_values.data();
        m_level_kinds = param_kinds.data();
        m_level_slots = 0;
    }
}

void RuntimeState::no_frame()
{
    throw RuntimeError("local variable used outside a subroutine or function");
}

}
