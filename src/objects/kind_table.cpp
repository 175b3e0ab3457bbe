// The kind table and the registry of kind implementations.
#include "objects/object_model.hpp"
#include "objects/builtin_kinds.hpp"
#include "ui/ui_kinds.hpp"

#include "values/runtime_error.hpp"

#include <array>

namespace basalt {

namespace {

// One row per object kind: the name is matched case-insensitively by find_kind, and for list kinds
// the reserve marks where array positions start (for form, positions 0 to 50 belong to scalar
// variables). Lookups scan the rows in order, so each code and name should appear only once.
constexpr KindRow kKinds[] = {
    // code name            store                 reserve
    {KindForm, "form", KindStore::List, 51},
    {KindFont, "font", KindStore::List, 51},
    {KindMainMenu, "mainmenu", KindStore::Record, 0},
    {KindMenuItem, "menuitem", KindStore::List, 101},
    {KindPopupMenu, "popupmenu", KindStore::List, 51},
    {KindFileStream, "filestream", KindStore::Record, 0},
    {KindMemoryStream, "memorystream", KindStore::List, 51},
    {KindNoObject48, "noobject48", KindStore::Nothing, 0},
    {KindTimer, "timer", KindStore::List, 51},
    {KindPaintBox, "paintbox", KindStore::List, 51},
    {KindSocket, "socket", KindStore::Record, 0},
    {KindNoObject65, "noobject65", KindStore::Nothing, 0},
    {KindBitmap, "bitmap", KindStore::List, 51},
    {KindRect, "rect", KindStore::Record, 0},
    {KindNotifyIcon, "notifyicon", KindStore::Record, 0},
    {KindPrinter, "printer", KindStore::Singleton, 0},
    {KindStringList, "stringlist", KindStore::List, 51},
    {KindClipboard, "clipboard", KindStore::Singleton, 0},
    {KindAutomation, "automation", KindStore::List, 51},
    {KindApplication, "application", KindStore::Singleton, 0},
    {KindOleContainer, "olecontainer", KindStore::List, 51},
};

// A registered implementation with its members indexed by number.
struct KindEntry {
    // A copy of the registered record, so the caller's KindMembers need not outlive registration.
    KindMembers members;
    // Indexed directly by member number; a uint8_t number always falls within the 256 slots, and
    // numbers without a handler stay null.
    std::array<StatementMemberHandler, 256> statements{};
    std::array<ReadMemberHandler, 256> reads{};
};

using Registry = std::array<std::unique_ptr<KindEntry>, 256>;

// If two rows share a number, the later row's handler wins. Registering a code a second time
// destroys the earlier entry and replaces it.
void enter(Registry& registry, uint8_t code, const KindMembers& members)
{
    auto entry = std::make_unique<KindEntry>();
    entry->members = members;
    for (size_t i = 0; i < members.statements.rows.size(); ++i)
        entry->statements[members.statements.rows[i].number] = members.statements.handlers[i];
    for (size_t i = 0; i < members.reads.rows.size(); ++i)
        entry->reads[members.reads.rows[i].number] = members.reads.handlers[i];
    registry[code] = std::move(entry);
}

Registry& registry()
{
    // Built once, on the first call to any lookup or to register_kind_members, so the kinds of
    // this folder and the windowing kinds are always entered before any later registration. A
    // later registration can replace them.
    static Registry instance = [] {
        Registry r;
        enter(r, KindFileStream, file_stream_members());
        enter(r, KindMemoryStream, memory_stream_members());
        enter(r, KindStringList, string_list_members());
        enter(r, KindRect, rect_members());
        enter(r, KindNotifyIcon, notify_icon_members());
        enter(r, KindSocket, socket_members());
        enter(r, KindForm, ui::form_kind_members());
        enter(r, KindFont, ui::font_kind_members());
        enter(r, KindPaintBox, ui::paint_box_kind_members());
        enter(r, KindBitmap, ui::bitmap_kind_members());
        return r;
    }();
    return instance;
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only the characters of a are lowered, and only ASCII letters. The table names are
        // written in lower case, so "StringList" matches "stringlist".
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

}

std::span<const KindRow> kind_rows() { return kKinds; }

const KindRow* find_kind(uint8_t code)
{
    for (const KindRow& row : kKinds)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Returns the first row whose name matches, or null.
const KindRow* find_kind(std::string_view name)
{
    for (const KindRow& row : kKinds)
        if (same_name(name, row.name))
            return &row;
    return nullptr;
}

// Going through registry() makes sure the built-in entries exist first, so a caller's entry for
// the same code replaces them rather than being replaced.
void register_kind_members(uint8_t code, const KindMembers& members) { enter(registry(), code, members); }

const KindMembers* kind_members(uint8_t code)
{
    // A code with a kind row but no registration, such as timer, gives null here, just like a byte
    // that is no kind at all.
    const auto& entry = registry()[code];
    return entry ? &entry->members : nullptr;
}

StatementMemberHandler find_statement_member(uint8_t kind, uint8_t number)
{
    const auto& entry = registry()[kind];
    // Null both for an unregistered kind and for a member number that the kind leaves empty.
    return entry ? entry->statements[number] : nullptr;
}

ReadMemberHandler find_read_member(uint8_t kind, uint8_t number)
{
    const auto& entry = registry()[kind];
    return entry ? entry->reads[number] : nullptr;
}

void raise_unsupported_kind(uint8_t code)
{
    const KindRow* row = find_kind(code);
    // For example, code 49 gives "objects of kind 49 (timer) are not supported by this version of
    // the runtime".
    throw RuntimeError("objects of kind " + std::to_string(code) + (row ? " (" + std::string(row->name) + ")" : "") +
                       " are not supported by this version of the runtime");
}

void raise_undefined_kind(uint8_t code)
{
    throw RuntimeError("byte " + std::to_string(code) + " is not an object kind");
}

std::string describe_object(uint8_t kind, int32_t index)
{
    const KindRow* row = find_kind(kind);
    // describe_object(74, 3) gives "stringlist 3", and an unknown kind 99 with index 3 gives "kind
    // 99 3".
    return (row ? std::string(row->name) : "kind " + std::to_string(kind)) + " " + std::to_string(index);
}

}
