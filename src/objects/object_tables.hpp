// The ObjectTables: the per-kind stores of the objects a program declares (the
// growable lists of the list kinds with their array descriptors, the 51-entry
// record tables), the fixed records (rectangles, notification-icon records)
// and the scratch buffer that the stream and socket members share. Also
// ObjectLookup, the element index of object arrays, and DIM of objects.
#pragma once

#include "loader/runtime_state.hpp"
#include "objects/object_model.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace basalt {

class Interpreter;
struct Dimensions;

// A rectangle record: four s32 (left, top, right, bottom).
struct RectRecord {
    int32_t field[4] = {0, 0, 0, 0};
};
static_assert(sizeof(RectRecord) == 16);

// A notification-icon record, byte for byte the Win32 notification-icon data
// block (it is handed to native code as it is).
struct NotifyIconRecord {
    uint32_t size = 0;
    uint32_t window = 0;
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t callback_message = 0;
    uint32_t icon = 0;
    char tip[64] = {};
};
static_assert(sizeof(NotifyIconRecord) == 88);

// The module instance handle that notification-icon records receive as their id.
inline constexpr uint32_t kModuleInstance = 0x00400000;

inline constexpr size_t kScratchSize = 32768;

// The store of one kind.
struct KindTable {
    std::vector<std::unique_ptr<ObjectInstance>> list;                             // list kinds
    std::array<std::unique_ptr<ArrayDescriptor>, kObjectArrays> arrays;            // list kinds
    std::array<std::unique_ptr<ObjectInstance>, kRecordTableSize> records;         // record kinds
};

struct ObjectTables : SubsystemState {
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Objects;

    ObjectTables();
    ~ObjectTables() override;

    // The store of a kind, created on first use.
    KindTable& table(uint8_t kind);

    // Releases every object of a kind (a subsystem that must free its objects
    // before its own state goes, such as the windowing layer, calls this).
    void release_kind(uint8_t kind) { m_tables[kind].reset(); }

    std::array<RectRecord, kRecordTableSize> rects{};
    std::array<NotifyIconRecord, kRecordTableSize> notify_icons{};
    std::vector<uint8_t> scratch; // kScratchSize bytes, shared by streams and sockets

private:
    std::array<std::unique_ptr<KindTable>, 256> m_tables;
};

ObjectTables& object_tables(RuntimeState&);

// ObjectLookup for instances: the instance at `index` of a list kind, checked
// to exist and to be of the kind's class. Errors name the object.
ObjectInstance& lookup_instance(RuntimeState&, uint8_t kind, int32_t index);
template <typename T>
T& lookup(RuntimeState& state, uint8_t kind, int32_t index)
{
    return static_cast<T&>(lookup_instance(state, kind, index));
}

// The entry of a record table (positions 0 to 50); an index outside is an error.
std::unique_ptr<ObjectInstance>& record_slot(RuntimeState&, uint8_t kind, int32_t index);
RectRecord& rect_record(RuntimeState&, int32_t index);
NotifyIconRecord& notify_icon_record(RuntimeState&, int32_t index);

// ArrayElementIndex: reads the subscripts of an element of object array
// `number` of a kind and gives the element's ObjectIndex.
int32_t object_element_index(Interpreter&, uint8_t kind, int32_t number);

// DIM of an object scalar (kind, variable number) and of an object array.
void declare_object(Interpreter&, uint8_t kind, uint16_t number);
void declare_object_array(Interpreter&, const Dimensions&, uint8_t kind, int number);

// Checks that a kind byte names an implemented kind: undefined kinds and kinds
// of this version's missing parts are run-time errors.
const KindRow& implemented_kind(uint8_t kind);

}
