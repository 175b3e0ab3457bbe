// The object model: the kind table (one row per ObjectKind), the instance base
// class that every object of a list or record kind derives from, and the member
// tables through which statements (ObjectDispatch) and expressions
// (PropertyReader) reach a member. The executor, the disassembler and the
// assembler all read these rows.
//
// A kind is implemented by registering a KindMembers record for its code
// (register_kind_members). Kinds implemented elsewhere (the windowing kinds in
// ui/) register theirs at start-up; nothing here includes their headers. A kind
// that has a row but no registered members stops with the "not supported by
// this version" error.
#pragma once

#include "values/table_rows.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace basalt {

class Interpreter;
struct EvalStacks;

// The object kinds named by the byte code.
enum ObjectKindCode : uint8_t {
    KindForm = 30,
    KindFont = 34,
    KindMainMenu = 36,
    KindMenuItem = 37,
    KindPopupMenu = 38,
    KindFileStream = 46,
    KindMemoryStream = 47,
    KindNoObject48 = 48,
    KindTimer = 49,
    KindPaintBox = 50,
    KindSocket = 52,
    KindNoObject65 = 65,
    KindBitmap = 66,
    KindRect = 68,
    KindNotifyIcon = 71,
    KindPrinter = 73,
    KindStringList = 74,
    KindClipboard = 78,
    KindAutomation = 84,
    KindApplication = 85,
    KindOleContainer = 86,
};

// Where a kind keeps its objects.
enum class KindStore : uint8_t {
    List,      // a growable list; the ObjectIndex is the position; arrays allowed
    Record,    // a fixed table of 51 entries (positions 0 to 50)
    Singleton, // one object of the class library; the index is ignored
    Nothing,   // accepted by DIM, no object
};

inline constexpr int kRecordTableSize = 51;
inline constexpr int kObjectArrays = 51;

// The base of every object instance held in an ObjectTable. The kind is the
// instance's class: ObjectLookup checks it.
class ObjectInstance {
public:
    explicit ObjectInstance(uint8_t kind) : m_kind(kind) {}
    virtual ~ObjectInstance() = default;
    ObjectInstance(const ObjectInstance&) = delete;
    ObjectInstance& operator=(const ObjectInstance&) = delete;

    uint8_t kind() const { return m_kind; }
    // The class library's `Tag`: the object's own ObjectIndex at creation.
    int32_t tag = 0;

private:
    uint8_t m_kind;
};

// The object a member works on, as the statement or expression named it.
struct MemberCall {
    Interpreter& interpreter;
    uint8_t kind;
    int32_t index;
};

using StatementMemberHandler = void (*)(MemberCall&);
using ReadMemberHandler = void (*)(MemberCall&, EvalStacks&);

// One member of a kind as the tables are written, with its handler. The
// handler reads the member's own operands from the code; the layout names them
// for the tools (the operand items of src/objects/README.md: expr, u8,
// handler, object, objectk, objectlist, ...).
template <typename Handler>
struct MemberEntry {
    uint8_t code;
    std::string_view name;
    std::string_view layout;
    Handler handler;
};
using StatementMember = MemberEntry<StatementMemberHandler>;
using ReadMember = MemberEntry<ReadMemberHandler>;

// A member's row as the tools read it: no pointers (see values/table_rows.hpp).
struct MemberRow {
    uint8_t number;
    RowText<23> name;
    RowText<95> layout;

    constexpr MemberRow() = default;
    template <typename Handler>
    consteval explicit MemberRow(const MemberEntry<Handler>& entry)
        : number(entry.code), name(entry.name), layout(entry.layout)
    {
    }
};

// The members of one table: rows[i]'s handler is handlers[i].
template <typename Handler>
struct MemberTable {
    std::span<const MemberRow> rows;
    const Handler* handlers = nullptr;
};

template <const auto& kEntries>
struct MemberTableData {
    using Handler = decltype(kEntries[0].handler);
    static constexpr auto rows = make_rows<MemberRow>(kEntries);
    static constexpr auto handlers = [] {
        std::array<Handler, std::size(kEntries)> all{};
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = kEntries[i].handler;
        return all;
    }();
};

// The member table of a constexpr array of entries.
template <const auto& kEntries>
constexpr auto member_table()
{
    using Data = MemberTableData<kEntries>;
    return MemberTable<typename Data::Handler>{Data::rows, Data::handlers.data()};
}

// Makes one instance of a list kind with its creation defaults. The object
// layer sets `tag` afterwards.
using CreateInstance = std::unique_ptr<ObjectInstance> (*)(Interpreter&, int32_t index);

// What a kind's implementation provides.
struct KindMembers {
    MemberTable<StatementMemberHandler> statements; // ObjectDispatch
    MemberTable<ReadMemberHandler> reads;           // PropertyReader
    CreateInstance create = nullptr;             // list kinds: DIM creates instances with it
};

struct KindRow {
    uint8_t code;
    RowText<15> name; // as the assembler language writes it
    KindStore store;
    uint16_t reserve; // list kinds: positions below it belong to scalar variables
};

std::span<const KindRow> kind_rows();
// The row of a kind code; null when the code is no object kind.
const KindRow* find_kind(uint8_t code);
const KindRow* find_kind(std::string_view name);

// Registers the implementation of a kind (replacing an earlier one). Called at
// start-up, before any program runs or is listed.
void register_kind_members(uint8_t code, const KindMembers& members);
// The registered implementation, or null.
const KindMembers* kind_members(uint8_t code);

// Member handlers by number; null when the kind defines no such member.
StatementMemberHandler find_statement_member(uint8_t kind, uint8_t number);
ReadMemberHandler find_read_member(uint8_t kind, uint8_t number);

// Registers the kinds implemented in this folder (streams, string lists,
// records, sockets). Idempotent; called by the interpreter and the tools.
void register_builtin_kinds();

// The "not supported by this version" error of a kind without implementation,
// and the error of a byte that is no object kind.
[[noreturn]] void raise_unsupported_kind(uint8_t code);
[[noreturn]] void raise_undefined_kind(uint8_t code);

// "stringlist 3" style description of an object for messages.
std::string describe_object(uint8_t kind, int32_t index);

}
