/*
 * Keeps the per-kind object stores and carries out DIM and lookup against them. A kind byte
 * selects a KindTable made on first use: list kinds grow a vector of instances numbered by
 * position, and record kinds fill a fixed table of slots. Rectangles and notification-icon records
 * live in fixed arrays on ObjectTables itself. declare_object and declare_object_array append
 * instances through the kind's create member, while lookup_instance, record_slot and
 * object_element_index turn a kind and number back into an instance or an index. An out-of-range
 * or undeclared position raises a RuntimeError that names the object.
 */
#include "objects/object_tables.hpp"

#include "exec/arrays.hpp"
#include "exec/interpreter.hpp"
#include "values/numeric.hpp"

namespace basalt {

namespace {

// More instances than this in one object array is a program fault, not a
// request to fill the memory.
constexpr double kMostArrayElements = 1 << 22;

// Guards every record-table access: a negative index or one at or past kRecordTableSize throws
// before any array is indexed.
void check_table_index(uint8_t kind, int32_t index)
{
    if (index < 0 || index >= kRecordTableSize) [[unlikely]]
        throw RuntimeError(describe_object(kind, index) + ": the table of this kind holds positions 0 to 50");
}

// The new instance's position is the list's current size, so instances are numbered densely from
// 0. The tag is set after create, so it equals that position whatever create stored.
void append_instance(Interpreter& interpreter, KindTable& table, const KindMembers& members)
{
    const int32_t index = static_cast<int32_t>(table.list.size());
    std::unique_ptr<ObjectInstance> instance = members.create(interpreter, index);
    instance->tag = index;
    table.list.push_back(std::move(instance));
}

// Only kinds whose members supply a create function pass; the fixed records pass nullptr for
// create and would raise unsupported here.
const KindMembers& creatable(const KindRow& row)
{
    const KindMembers* members = kind_members(row.code);
    if (!members || !members->create) [[unlikely]]
        raise_unsupported_kind(row.code);
    return *members;
}

}

// The vector constructor zero-fills the kScratchSize bytes once; streams and sockets reuse them
// rather than allocating per call.
ObjectTables::ObjectTables() : scratch(kScratchSize) {}

// Objects go in kind order; each releases what it holds (a file stream writes
// what is pending, a socket closes).
ObjectTables::~ObjectTables() = default;

// m_tables has 256 entries, so every uint8_t kind is in range; the store appears the first time
// any caller asks for it.
KindTable& ObjectTables::table(uint8_t kind)
{
    auto& slot = m_tables[kind];
    if (!slot) [[unlikely]]
        slot = std::make_unique<KindTable>();
    return *slot;
}

ObjectTables& object_tables(RuntimeState& state) { return state.subsystem<ObjectTables>(); }

// An unknown kind byte is reported as undefined before a known one without members is reported as
// unsupported.
const KindRow& implemented_kind(uint8_t kind)
{
    const KindRow* row = find_kind(kind);
    if (!row) [[unlikely]]
        raise_undefined_kind(kind);
    if (!kind_members(kind)) [[unlikely]]
        raise_unsupported_kind(kind);
    return *row;
}

// Calling this for a kind never declared still creates its empty table, then throws with "0
// declared".
ObjectInstance& lookup_instance(RuntimeState& state, uint8_t kind, int32_t index)
{
    KindTable& table = object_tables(state).table(kind);
    if (index < 0 || static_cast<size_t>(index) >= table.list.size()) [[unlikely]]
        throw RuntimeError(describe_object(kind, index) + " does not exist (" + std::to_string(table.list.size()) +
                           " declared)");
    ObjectInstance& instance = *table.list[static_cast<size_t>(index)];
    // The position can hold an instance whose kind differs from the one asked for, so the class is
    // checked before lookup<T> casts it.
    if (instance.kind() != kind) [[unlikely]]
        throw RuntimeError(describe_object(kind, index) + " is an object of another class");
    return instance;
}

// Returns the slot by reference so DIM can assign into it; the slot stays null until its socket is
// declared.
std::unique_ptr<ObjectInstance>& record_slot(RuntimeState& state, uint8_t kind, int32_t index)
{
    check_table_index(kind, index);
    return object_tables(state).table(kind).records[static_cast<size_t>(index)];
}

RectRecord& rect_record(RuntimeState& state, int32_t index)
{
    check_table_index(KindRect, index);
    return object_tables(state).rects[static_cast<size_t>(index)];
}

NotifyIconRecord& notify_icon_record(RuntimeState& state, int32_t index)
{
    check_table_index(KindNotifyIcon, index);
    return object_tables(state).notify_icons[static_cast<size_t>(index)];
}

// The descriptor exists only after declare_object_array for this kind and number;
// element_index_sum reads the subscripts against it and trunc32 narrows the sum to an ObjectIndex.
int32_t object_element_index(Interpreter& interpreter, uint8_t kind, int32_t number)
{
    if (number < 0 || number >= kObjectArrays) [[unlikely]]
        throw RuntimeError("object array number " + std::to_string(number) + " is outside 0 to 50");
    const KindRow* row = find_kind(kind);
    if (!row) [[unlikely]]
        raise_undefined_kind(kind);
    if (row->store != KindStore::List) [[unlikely]]
        throw RuntimeError("objects of kind " + std::to_string(kind) + " (" + std::string(row->name) +
                           ") have no arrays");
    const auto& descriptor = object_tables(interpreter.state()).table(kind).arrays[static_cast<size_t>(number)];
    if (!descriptor) [[unlikely]]
        throw RuntimeError("array " + std::to_string(number) + " of " + std::string(row->name) +
                           " objects was never declared");
    return trunc32(element_index_sum(interpreter, *descriptor));
}

// For a list kind the list grows until position `number` exists: number 3 on an empty list appends
// instances 0, 1, 2 and 3. A list already that long is left as it is, so a repeated DIM keeps the
// existing instance.
void declare_object(Interpreter& interpreter, uint8_t kind, uint16_t number)
{
    RuntimeState& state = interpreter.state();
    const KindRow* row = find_kind(kind);
    if (!row) [[unlikely]]
        raise_undefined_kind(kind);
    switch (row->store) {
    case KindStore::List: {
        const KindMembers& members = creatable(*row);
        KindTable& table = object_tables(state).table(kind);
        while (table.list.size() <= number)
            append_instance(interpreter, table, members);
        break;
    }
    case KindStore::Record:
        if (kind == KindNotifyIcon) {
            NotifyIconRecord& record = notify_icon_record(state, number);
            // The size field holds the block's own length, 88 bytes; this and the id are set on
            // every DIM of the record.
            record.size = sizeof(NotifyIconRecord);
            record.id = kModuleInstance;
        } else if (kind == KindSocket) {
            // A second DIM replaces the record with a fresh one.
            record_slot(state, kind, number) = creatable(*row).create(interpreter, number);
        }
        break;
    case KindStore::Singleton:
    case KindStore::Nothing: break;
    }
}

void declare_object_array(Interpreter& interpreter, const Dimensions& dims, uint8_t kind, int number)
{
    const KindRow* row = find_kind(kind);
    // Kinds that are not list kinds, and unknown kinds, return before the array number is even
    // checked.
    if (!row || row->store != KindStore::List)
        return; // only list kinds have arrays; DIM of the others does nothing
    if (number < 0 || number >= kObjectArrays) [[unlikely]]
        throw RuntimeError("object array number " + std::to_string(number) + " is outside 0 to 50");
    const KindMembers& members = creatable(*row);
    // dims.total is the highest element position, so total 9 means 10 elements; a negative total
    // or one needing more than kMostArrayElements elements is refused.
    if (!(dims.total >= 0 && dims.total + 1 <= kMostArrayElements)) [[unlikely]]
        throw RuntimeError("an array of " + std::string(row->name) + " objects may hold at most " +
                           std::to_string(static_cast<int64_t>(kMostArrayElements) - 1) + " elements");
    KindTable& table = object_tables(interpreter.state()).table(kind);
    auto descriptor = std::make_unique<ArrayDescriptor>();
    // Positions below row->reserve are filled first, so array elements never start below that
    // position.
    while (table.list.size() < row->reserve)
        append_instance(interpreter, table, members);
    // base is the list position of element 0; element_index_sum offsets from it.
    descriptor->base = static_cast<int32_t>(table.list.size());
    descriptor->offset = dims.offset;
    descriptor->span = dims.span;
    table.arrays[static_cast<size_t>(number)] = std::move(descriptor);
    const size_t elements = static_cast<size_t>(dims.total) + 1;
    // Example: a list of 10 instances, 5 new elements and a store_limit of 12 give 15, which
    // throws before any element is appended.
    if (table.list.size() + elements > interpreter.state().store_limit) [[unlikely]]
        throw RuntimeError("too many " + std::string(row->name) + " objects: " +
                           std::to_string(table.list.size() + elements));
    for (size_t i = 0; i < elements; ++i)
        append_instance(interpreter, table, members);
}

}
