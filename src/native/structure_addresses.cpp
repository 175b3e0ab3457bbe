/*
 * Gives foreign code real addresses for the numeric array fields of structures passed to it, for
 * as long as this object lives. The constructor matches the start of each candidate structure's
 * byte buffer against the call's integer arguments. For each match, patch copies every numeric
 * array field's backing data into memory below 2 GB, writes that 32-bit address into the field and
 * records a Patch. The destructor walks the patches and copies the data back into the array store,
 * restores the saved offsets and unmaps the copies. Anything the callee writes to those arrays
 * stays in the copies until the destructor runs.
 */
#include "native/structure_addresses.hpp"

#include "values/runtime_error.hpp"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

namespace basalt {

namespace {

// An array field's kind is 13 plus the kind of its elements, and this range covers the numeric
// ones, Byte to Double: patch subtracts 13 to index the array store, so field kind 20 gives
// element kind 7.
constexpr uint8_t kFirstArrayField = 14; // 13 + Byte
constexpr uint8_t kLastNumericArrayField = 20; // 13 + Double

bool has_numeric_array_field(const TStructs& structure)
{
    return std::any_of(structure.field_kinds.begin(), structure.field_kinds.end(),
                       [](uint8_t kind) { return kind >= kFirstArrayField && kind <= kLastNumericArrayField; });
}

// The address a callee receives for a structure is the start of its byte buffer, so an argument
// word equal to this value is taken to be that structure.
uintptr_t address_of(const TStructs& structure) { return reinterpret_cast<uintptr_t>(structure.bytes.data()); }

}

StructureAddresses::StructureAddresses(RuntimeState& state, std::span<const int64_t> words) : m_state(state)
{
    // With no integer arguments no structure can match, so no patches are made and the destructor
    // has nothing to undo.
    if (words.empty())
        return;
    // Array fields exist only in structure arrays: look at each run whose
    // first element has one.
    const auto& store = state.struct_store;
    for (const auto& descriptor : state.struct_array_descriptors) {
        // Descriptors that are null or whose base lies outside the store are skipped.
        if (!descriptor || descriptor->base < 0 || static_cast<size_t>(descriptor->base) >= store.size())
            continue;
        if (!has_numeric_array_field(*store[static_cast<size_t>(descriptor->base)]))
            continue;
        // The scan runs from the run's base to the end of the store; only a structure whose
        // address equals one of the words is patched.
        for (size_t i = static_cast<size_t>(descriptor->base); i < store.size(); ++i) {
            TStructs& structure = *store[i];
            // An empty structure has no fields to patch, and the data() of an empty vector need
            // not be a distinct address, so it is never compared.
            if (structure.bytes.empty())
                continue;
            // One structure can equal several words or be reached from several runs; patch ignores
            // every visit after the first.
            for (int64_t word : words)
                if (static_cast<uintptr_t>(word) == address_of(structure))
                    patch(structure);
        }
    }
}

void StructureAddresses::patch(TStructs& structure)
{
    // Patching twice would take the low address already in the field for an array offset, so a
    // structure that already has patches is left alone.
    for (const Patch& done : m_patches)
        if (done.structure == &structure)
            return;
    size_t position = 0;
    const size_t fields = std::min(structure.field_kinds.size(), structure.field_sizes.size());
    for (size_t f = 0; f < fields; ++f) {
        const uint8_t field_kind = structure.field_kinds[f];
        // The field holds a 4-byte offset, so it is only touched when those 4 bytes lie inside the
        // buffer.
        if (field_kind >= kFirstArrayField && field_kind <= kLastNumericArrayField && position + 4 <= structure.bytes.size()) {
            const uint8_t kind = static_cast<uint8_t>(field_kind - 13);
            int32_t offset;
            std::memcpy(&offset, structure.bytes.data() + position, 4);
            ByteStore& data = m_state.array_data[kind];
            const auto& descriptor = m_state.array_descriptors[kind][structure.array_numbers[f] % kArraysPerKind];
            // An offset equal to the store size is accepted and gives a copy of zero length.
            if (offset >= 0 && static_cast<size_t>(offset) <= data.size()) {
                // The copy covers the declared length in bytes, cut to what the store holds after
                // the offset: with span[0] of 10 and an element width of 4 that is 40 bytes, or 24
                // if only 24 bytes follow the offset.
                const size_t declared = static_cast<size_t>(std::max(descriptor.span[0], 0)) * kKindWidth[kind];
                const size_t length = std::min(declared, data.size() - static_cast<size_t>(offset));
                // MAP_32BIT asks for memory in the low 2 GB so that the address fits the 4-byte
                // field; at least one byte is mapped because mmap refuses a length of zero.
                void* low = mmap(nullptr, std::max<size_t>(length, 1), PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
                // The field keeps its offset when no low memory is found.
                if (low == MAP_FAILED) [[unlikely]]
                    throw RuntimeError("no memory below 2 GB for an array field of a structure passed to a library function");
                if (length)
                    std::memcpy(low, data.data() + offset, length);
                // The truncation to 32 bits keeps the whole address because the mapping lies below
                // 2 GB.
                const auto low_address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(low));
                std::memcpy(structure.bytes.data() + position, &low_address, 4);
                m_patches.push_back(Patch{&structure, position, offset, kind, length, low});
            }
        }
        // Fields are placed as the field reads place them: after the sizes of
        // all the fields before.
        position += structure.field_sizes[f];
    }
}

// The bounds are checked again against the current sizes of the array store and the structure, and
// the mapping is released whether or not either copy is made.
StructureAddresses::~StructureAddresses()
{
    for (const Patch& patch : m_patches) {
        ByteStore& data = m_state.array_data[patch.kind];
        if (patch.length && static_cast<size_t>(patch.offset) + patch.length <= data.size())
            std::memcpy(data.data() + patch.offset, patch.low_copy, patch.length);
        if (patch.field_position + 4 <= patch.structure->bytes.size())
            std::memcpy(patch.structure->bytes.data() + patch.field_position, &patch.offset, 4);
        munmap(patch.low_copy, std::max<size_t>(patch.length, 1));
    }
}

}
