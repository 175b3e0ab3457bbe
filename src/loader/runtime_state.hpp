// The RuntimeState: the one record of everything the machine knows while a
// program runs: the code, the variable and array stores of every kind, the call
// frames and argument slots, the control stacks, and the shared result slots.
// Stores are created with the state, only grow, and go away with it.
#pragma once

#include "loader/code_stream.hpp"
#include "values/hot_inline.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace basalt {

// The one-byte type code of variables, arrays and arguments.
enum VarKind : uint8_t {
    KindString = 0,
    KindByte = 1,
    KindShort = 2,
    KindInteger = 3,
    KindWord = 4,
    KindLong = 5,
    KindSingle = 6,
    KindDouble = 7,
    KindFixedString = 8,
    KindVariant = 9,
};

// Bytes per value of the numeric kinds 1 to 7 (index by VarKind; 0 elsewhere).
inline constexpr uint8_t kKindWidth[10] = {0, 1, 2, 4, 2, 4, 4, 8, 0, 0};

inline constexpr bool is_numeric_kind(uint8_t kind) { return kind >= KindByte && kind <= KindDouble; }

// Memory stream of a numeric store: values at index × width, little-endian.
using ByteStore = std::vector<uint8_t>;

// A fixed-length string: its value and its declared length.
struct TFixString {
    std::string value;
    int32_t length = 1;
};

// A Variant record. Subtype 0 holds a 32-bit integer, 3 an x87 extended real
// (80 bits, kept at full precision), 6 the variant's own copy of a string.
struct Variant {
    enum Subtype : uint8_t { Integer = 0, Extended = 3, String = 6 };
    uint8_t subtype = Integer;
    int32_t integer = 0;
    long double extended = 0;
    std::string text;
};

struct ArrayDescriptor {
    int32_t base = 0;
    std::array<int32_t, 5> offset{};
    std::array<int32_t, 5> span{};
};

// A structure: packed field bytes with their sizes. The elements of structure
// arrays also carry a copy stream, copied with them.
struct TStructs {
    ByteStore bytes;
    size_t position = 0; // where the next declared field is written
    int32_t total_size = 0;
    std::vector<uint32_t> field_sizes;
    std::vector<size_t> field_offsets; // where each field starts: the sum of the sizes before it
    std::vector<uint8_t> field_kinds; // the declared kind of each field
    std::vector<uint16_t> array_numbers;
    ByteStore copy_stream;
};

inline constexpr int kReservedStructures = 51;
inline constexpr int kStructureArrays = 101;

// The locals of one call depth; reused by every call that runs at that depth.
struct Frame {
    std::array<ByteStore, 8> numbers; // indexed by VarKind 1 … 7
    std::vector<std::string> strings;
    std::vector<TFixString> fixed_strings;
};

// One entered FOR loop.
struct ForRecord {
    uint8_t scope = 0; // 1: global variable, anything else: local
    uint8_t kind = 0;
    uint16_t index = 0;
    double limit = 0;
    double step = 0;
    // The step when it is a whole, nonzero 32-bit number and the variable an
    // Integer or Long: NEXT then steps it on machine integers. 0 otherwise.
    int32_t whole_step = 0;
    // With a whole step: the loop goes on while the variable is at most this
    // (upward) or at least this (downward), the limit rounded towards the
    // start; and the variable's store for a global (null for a local).
    int64_t whole_limit = 0;
    ByteStore* whole_store = nullptr;
};

// The reference half of an argument slot: kind code and the index passed.
struct ParamRef {
    uint8_t code = 0;
    uint16_t index = 0;
};

// State that a subsystem above the core keeps for the run (object tables, the
// console, loaded libraries, sounds, ...). The loader does not know these types:
// each subsystem derives its record from SubsystemState, names its slot with a
// static `kSlot`, and creates it on first use with RuntimeState::subsystem<T>().
// The records go away with the RuntimeState, in the reverse order of the slots,
// so a subsystem's destructor is where it flushes and releases what it holds.
struct SubsystemState {
    virtual ~SubsystemState() = default;
};

enum class SubsystemSlot : uint8_t {
    Events,
    Native,
    Objects,
    Sockets,
    Ui,
    Audio,
    Dialogs,
    Files,
    Processes,
    Printer,
    Random,
    DirectorySearch,
    Console, // last: the terminal is handed back after everything else
    Count,
};

// A console program has the console text screen; a windowed one does not (its
// console operations do nothing visible). The command line decides.
enum class ProgramMode : uint8_t { Console, Windowed };

// Whether the console may use the process's terminal and standard input, or
// must keep to its shadow screen (programs run unattended, as in fuzzing).
enum class ConsoleDevices : uint8_t { Process, Detached };

inline constexpr int kArgumentSlots = 11;
inline constexpr int kArraysPerKind = 101;
inline constexpr int kArrayKinds = 9; // the kinds that have arrays of their own: 0 … 8
inline constexpr int kMaxDimensions = 5;
inline constexpr int kGosubLevels = 101;
inline constexpr int kSelectLevels = 11;
inline constexpr int kMaxResources = 201;
inline constexpr int kVarArgCapacity = 256;

// The descriptors of the arrays of each kind (kind, then number), 40 KB that
// stay zero until DIM fills one; most programs use a few. The RuntimeState's
// constructor clears them, unless the state is built in storage that holds
// only zeros (RuntimeState::ZeroFilledStorage): a short run then touches none
// of their pages. They sit inside the state, so that an element access finds
// its descriptor at a fixed offset from the state.
class ArrayDescriptorTable {
public:
    using Row = std::array<ArrayDescriptor, kArraysPerKind>;

    ArrayDescriptorTable() {} // the rows are left as the storage holds them
    Row& operator[](size_t kind) { return m_rows[kind]; }
    const Row& operator[](size_t kind) const { return m_rows[kind]; }
    void clear() { new (&m_rows) std::array<Row, kArrayKinds>{}; }

private:
    union {
        std::array<Row, kArrayKinds> m_rows;
    };
};

// The resume positions of the running calls, innermost last. Its push is
// inline even where the link-time inliner would leave a vector's push a call
// (the large functions that enter call levels).
class ReturnStack {
public:
    BASALT_HOT_INLINE void push_back(uint32_t resume)
    {
        if (m_size == m_slots.size()) [[unlikely]]
            grow();
        m_slots[m_size++] = resume;
    }
    void pop_back() { --m_size; }
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    // As a vector's resize: positions added are 0.
    void resize(size_t size)
    {
        if (size > m_slots.size())
            m_slots.resize(size);
        for (size_t i = m_size; i < size; ++i)
            m_slots[i] = 0;
        m_size = size;
    }
    uint32_t operator[](size_t index) const { return m_slots[index]; }

private:
    void grow() { m_slots.resize(m_slots.empty() ? 64 : m_slots.size() * 2); }

    std::vector<uint32_t> m_slots;
    size_t m_size = 0;
};

// The depth of calls: 0 in the main code, L while a body of level L runs.
// Read as a number; changed only through RuntimeState's call-level functions,
// which keep the running level's argument slots in step with it.
class CallDepth {
public:
    operator int32_t() const { return m_value; }

private:
    friend struct RuntimeState;
    int32_t m_value = 0;
};

struct RuntimeState {
    RuntimeState();
    // For storage known to hold only zero bytes (a fresh mapping, or static
    // storage not used before): what starts as zero is not written again.
    struct ZeroFilledStorage {};
    explicit RuntimeState(ZeroFilledStorage);

    // Program image.
    CodeStream code;
    std::array<uint32_t, kMaxResources> resource_table{};
    int32_t resource_count = 0;
    uint32_t data_start = 0;
    uint32_t data_pointer = 0;
    uint32_t data_end = 0; // where the DATA area ends and the main code begins

    // Global scalar stores.
    std::vector<std::string> string_vars;
    std::array<ByteStore, 8> number_vars; // indexed by VarKind 1 … 7
    std::vector<TFixString> fixed_string_vars;
    std::vector<Variant> variants; // scalars first 101, then variant array elements

    // Global array stores (their descriptors: array_descriptors, at the end).
    std::vector<std::string> string_array_store;
    std::array<ByteStore, 8> array_data; // indexed by VarKind 1 … 7
    std::vector<TFixString> fixed_string_array_store;
    std::array<std::unique_ptr<ArrayDescriptor>, kArraysPerKind> variant_array_descriptors;
    uint8_t dim_scope = 0;

    // Structures: single structures by index, then the runs of structure arrays.
    std::vector<std::unique_ptr<TStructs>> struct_store;
    std::array<std::unique_ptr<ArrayDescriptor>, kStructureArrays> struct_array_descriptors;

    // Calls.
    CallDepth call_depth;
    std::vector<std::unique_ptr<Frame>> frames;
    std::vector<double> param_values;      // slot j of level L at (L − 1) × 11 + j
    std::vector<ParamRef> param_kinds;
    std::vector<std::string> param_strings;
    ReturnStack return_stack;
    std::array<double, kVarArgCapacity + 1> vararg_numbers{};
    // Slots 1 … 256, grown by the calls that fill them (most programs never
    // do); a slot not there reads as "".
    std::vector<std::string> vararg_strings;
    int32_t vararg_number_count = 0;
    int32_t vararg_string_count = 0;

    // Control stacks. The FOR stack's size never shrinks: for_top is its
    // position in records.
    std::vector<ForRecord> for_stack;
    size_t for_top = 0;
    int32_t for_depth = 0;
    std::array<uint32_t, kGosubLevels> gosub_stack{};
    int32_t gosub_depth = 0;
    bool gosub_recorded = false;
    uint8_t select_depth = 0;
    std::array<double, kSelectLevels> select_numbers{};
    std::array<std::string, kSelectLevels> select_strings;
    std::array<uint8_t, kSelectLevels> select_is_string{};

    // Results.
    double last_number = 0;
    std::string last_string;
    double saved_number = 0;
    std::string saved_string;
    uint8_t last_kind = 0;
    double return_number2 = 0, return_number3 = 0;
    std::string return_string2, return_string3;
    uint8_t return_kind2 = 0;

    // The most entries (bytes of the numeric stores) an array store may grow
    // to: positions are 32-bit. Lowered where memory must stay small (fuzzing).
    uint64_t store_limit = 0x7FFFFFFF;

    // Set where arbitrary bytes are run (fuzzing): the statements that act
    // outside the process or wait (files, processes, the environment, the
    // printer, pauses, raw memory) read their operands and do nothing else.
    bool sandboxed = false;

    // Process environment.
    std::vector<std::string> command_line_args;
    char decimal_separator = '.';
    ProgramMode mode = ProgramMode::Console;
    ConsoleDevices console_devices = ConsoleDevices::Process;
    // The trace setting: subsystems may also report on stderr what they would
    // otherwise pass over in silence (a missing audio device, ...).
    bool trace = false;

    // The subsystem records (see SubsystemState).
    std::array<std::unique_ptr<SubsystemState>, static_cast<size_t>(SubsystemSlot::Count)> subsystems;

    // The record of subsystem T, created on first use.
    template <class T> T& subsystem()
    {
        auto& slot = subsystems[static_cast<size_t>(T::kSlot)];
        if (!slot) [[unlikely]]
            slot = std::make_unique<T>();
        return static_cast<T&>(*slot);
    }
    // The record of subsystem T, or null when the program has not used it.
    template <class T> T* subsystem_if_started()
    {
        return static_cast<T*>(subsystems[static_cast<size_t>(T::kSlot)].get());
    }

    // Last, so that the pages of the state that every run writes are the
    // first few, and the table's pages stay untouched behind them.
    ArrayDescriptorTable array_descriptors;

    ~RuntimeState();
    RuntimeState(const RuntimeState&) = delete;
    RuntimeState& operator=(const RuntimeState&) = delete;

    // Makes the three argument stores (always of one size) hold slot `slot`:
    // argument slots are written before their level is entered, and a slot past
    // the end of the stores extends them, as writing past the end of a stream does.
    void ensure_argument_slot(size_t slot)
    {
        if (slot >= param_values.size()) [[unlikely]]
            grow_argument_slots(slot);
    }
    // The index of argument slot i of the next call level, made to exist.
    size_t next_level_slot(unsigned i)
    {
        const size_t slot = static_cast<size_t>(call_depth) * kArgumentSlots + i;
        ensure_argument_slot(slot);
        return slot;
    }

    // Makes the frame list hold at least call_depth frames.
    void provision_frames()
    {
        if (frames.size() < static_cast<size_t>(call_depth)) [[unlikely]]
            grow_frames();
    }

    // Enters the next call level: increments call_depth and grows the argument
    // stores to hold it (and the level after it).
    BASALT_HOT_INLINE void enter_call_level()
    {
        const int32_t depth = ++call_depth.m_value;
        const size_t base = static_cast<size_t>(depth - 1) * kArgumentSlots;
        if (param_values.size() < base + 2 * kArgumentSlots) [[unlikely]] {
            grow_for_level(); // which takes the level's slots
            return;
        }
        m_level_values = param_values.data() + base;
        m_level_kinds = param_kinds.data() + base;
        m_level_slots = param_values.size() - base;
    }
    // The same without growing the stores (calls with variable argument
    // lists): slots beyond them read as 0 as before.
    void enter_call_level_unsized() { set_call_depth(call_depth + 1); }
    // Leaves the running call level.
    BASALT_HOT_INLINE void leave_call_level()
    {
        // The level below lies 11 slots lower in the same stores.
        if (--call_depth.m_value > 0 && m_level_slots != 0) [[likely]] {
            m_level_values -= kArgumentSlots;
            m_level_kinds -= kArgumentSlots;
            m_level_slots += kArgumentSlots;
        } else {
            take_level_slots();
        }
    }
    // Goes back to a depth the program ran at before (a route out of an event
    // handler).
    void set_call_depth(int32_t depth)
    {
        call_depth.m_value = depth;
        take_level_slots();
    }

    // The running call level's argument slots: its numeric argument j is
    // level_values()[j] and its reference j level_kinds()[j], for j below
    // level_slots(); none outside a call. Slot j of level L is slot
    // (L − 1) × 11 + j of the stores, so j may reach into the next level's
    // slots, as far as the stores go.
    size_t level_slots() const { return m_level_slots; }
    double* level_values() const { return m_level_values; }
    ParamRef* level_kinds() const { return m_level_kinds; }

    // The locals of the running call; a run-time error in the main code.
    Frame& current_frame()
    {
        if (call_depth <= 0) [[unlikely]]
            no_frame();
        return *frames[static_cast<size_t>(call_depth) - 1];
    }

private:
    void grow_frames();
    void grow_argument_slots(size_t slot);
    void grow_for_level();
    [[noreturn]] static void no_frame();
    // Points the running level's slots at the stores (after the depth changed
    // or the stores grew, which moves them).
    void take_level_slots();

    double* m_level_values = nullptr;
    ParamRef* m_level_kinds = nullptr;
    size_t m_level_slots = 0;
};

}
