// The members of the fixed records: rectangles (kind 68) and
// notification-icon records (kind 71).
#include "objects/builtin_kinds.hpp"
#include "objects/object_access.hpp"
#include "objects/object_tables.hpp"

#include <cstring>

namespace basalt {

namespace {

// Both accessors range-check call.index through the record functions, so every member below
// rejects positions outside 0 to 50.
RectRecord& rect_of(MemberCall& call) { return rect_record(call.interpreter.state(), call.index); }
NotifyIconRecord& icon_of(MemberCall& call) { return notify_icon_record(call.interpreter.state(), call.index); }

template <int Field>
void set_rect_field(MemberCall& call)
{
    // The operand is read before the record is fetched.
    const int32_t value = operand_n(call);
    rect_of(call).field[Field] = value;
}

template <int Field>
void read_rect_field(MemberCall& call, EvalStacks& stacks)
{
    stacks.push_number(rect_of(call).field[Field]);
}

// The u32 fields of a notification-icon record, in record order.
uint32_t& icon_field(NotifyIconRecord& record, int field)
{
    // Field 0 is size and field 5 is icon; the tip is not a u32 and goes through set_tip and
    // read_tip instead.
    uint32_t* fields[] = {&record.size, &record.window, &record.id, &record.flags, &record.callback_message,
                          &record.icon};
    return *fields[field];
}

template <int Field>
void set_icon_field(MemberCall& call)
{
    const int32_t value = operand_n(call);
    // The cast keeps the bit pattern, so setting -1 stores the largest u32 and reads back as
    // 4294967295.
    icon_field(icon_of(call), Field) = static_cast<uint32_t>(value);
}

template <int Field>
void read_icon_field(MemberCall& call, EvalStacks& stacks)
{
    stacks.push_number(icon_field(icon_of(call), Field));
}

// The whole tip is cleared before copying, so a shorter tip leaves no bytes of the earlier one
// behind.
void set_tip(MemberCall& call)
{
    const std::string& text = operand_s(call);
    NotifyIconRecord& record = icon_of(call);
    // At most 63 characters: the field ends with its zero byte.
    const size_t n = std::min(text.size(), sizeof record.tip - 1);
    std::memset(record.tip, 0, sizeof record.tip);
    std::memcpy(record.tip, text.data(), n);
}

void read_tip(MemberCall& call, EvalStacks& stacks)
{
    const NotifyIconRecord& record = icon_of(call);
    // strnlen stops at the first zero byte or at 64 bytes, whichever comes first.
    stacks.push_string(std::string_view(record.tip, strnlen(record.tip, sizeof record.tip)));
}

// Each row gives the member number, its name, the operand layout and the handler; the numbers are
// the record's field indices.
constexpr StatementMember kRectStatements[] = {
    {0, "Left", "expr", set_rect_field<0>},
    {1, "Top", "expr", set_rect_field<1>},
    {2, "Right", "expr", set_rect_field<2>},
    {3, "Bottom", "expr", set_rect_field<3>},
};

constexpr ReadMember kRectReads[] = {
    {0, "Left", "", read_rect_field<0>},
    {1, "Top", "", read_rect_field<1>},
    {2, "Right", "", read_rect_field<2>},
    {3, "Bottom", "", read_rect_field<3>},
};

// There is no Size statement: only DIM of the record sets the size field.
constexpr StatementMember kIconStatements[] = {
    {1, "Window", "expr", set_icon_field<1>},
    {2, "Id", "expr", set_icon_field<2>},
    {3, "Flags", "expr", set_icon_field<3>},
    {4, "CallbackMessage", "expr", set_icon_field<4>},
    {5, "Icon", "expr", set_icon_field<5>},
    {6, "Tip", "expr", set_tip},
};

// Reads cover fields 0 to 6, including the Size that no statement can change.
constexpr ReadMember kIconReads[] = {
    {0, "Size", "", read_icon_field<0>},
    {1, "Window", "", read_icon_field<1>},
    {2, "Id", "", read_icon_field<2>},
    {3, "Flags", "", read_icon_field<3>},
    {4, "CallbackMessage", "", read_icon_field<4>},
    {5, "Icon", "", read_icon_field<5>},
    {6, "Tip", "", read_tip},
};

}

// create is nullptr, so creatable refuses these kinds; their records sit in the fixed arrays of
// ObjectTables and need no instances.
const KindMembers& rect_members()
{
    static const KindMembers members{member_table<kRectStatements>(), member_table<kRectReads>(), nullptr};
    return members;
}

const KindMembers& notify_icon_members()
{
    static const KindMembers members{member_table<kIconStatements>(), member_table<kIconReads>(), nullptr};
    return members;
}

}
