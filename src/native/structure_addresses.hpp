// Array fields of structures passed to foreign code. Such a field holds where
// its backing array starts in the array store (an offset, which stays valid as
// the stores grow); a callee reads it as the 32-bit address of the array's
// data. For the time of a call, the array fields of every structure whose
// address is passed hold a real address below 2 GB: the backing array's data
// is copied there, and copied back and the offsets restored after the call.
#pragma once

#include "loader/runtime_state.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace basalt {

class StructureAddresses {
public:
    // `words`: the integer arguments of the call, among them structure addresses.
    StructureAddresses(RuntimeState&, std::span<const int64_t> words);
    ~StructureAddresses();
    StructureAddresses(const StructureAddresses&) = delete;
    StructureAddresses& operator=(const StructureAddresses&) = delete;

private:
    struct Patch {
        TStructs* structure;
        size_t field_position;
        int32_t offset;      // what the field held
        uint8_t kind;        // the backing array's element kind
        size_t length;       // bytes of the backing array
        void* low_copy;      // the data where the callee sees it
    };
    void patch(TStructs&);

    RuntimeState& m_state;
    std::vector<Patch> m_patches;
};

}
