// The members of string lists (kind 74).
#include "objects/builtin_kinds.hpp"
#include "objects/object_access.hpp"
#include "objects/object_tables.hpp"
#include "objects/streams.hpp"
#include "objects/string_lists.hpp"

namespace basalt {

namespace {

StringList& list_of(MemberCall& call)
{
    // Every member below reaches its list only through this lookup on the call's own index.
    return lookup<StringListObject>(call.interpreter.state(), KindStringList, call.index).list;
}

// The stream or string list named by an OK operand.
Stream& source_stream(MemberCall& call)
{
    // The kind comes with the operand, so a memory stream (47) or an open file stream (46) both
    // work; stream_object raises a run-time error for a closed file stream or any other kind.
    const ObjectRef ref = read_kind_first_operand(call.interpreter);
    return stream_object(call.interpreter.state(), ref.kind, ref.index);
}

std::string read_whole_file(const std::string& path)
{
    // A file that cannot be opened raises a run-time error naming the path; the text is sized to
    // the whole file and then cut to the count the read actually gave.
    FileStream file(path, kModeRead);
    std::string text(static_cast<size_t>(file.size()), '\0');
    text.resize(file.read(text.data(), text.size()));
    return text;
}

std::string rest_of(Stream& stream)
{
    // Reads from the current position to the end; the clamp at zero covers a position sought
    // beyond the end, e.g. size 10 at position 14 gives an empty text. The read advances the
    // position, so the stream is left at its end.
    const int64_t left = std::max<int64_t>(stream.size() - stream.position(), 0);
    std::string text(static_cast<size_t>(left), '\0');
    text.resize(stream.read(text.data(), text.size()));
    return text;
}

// ---- statements ----------------------------------------------------------------

void set_duplicates(MemberCall& call)
{
    const int32_t n = operand_n(call);
    // The number is kept as a byte, so 258 becomes 2 (Error); add treats any byte other than 0 and
    // 2 like Accept.
    list_of(call).duplicates = static_cast<uint8_t>(n);
}

void set_sorted(MemberCall& call)
{
    const int32_t n = operand_n(call);
    // Only the low byte decides, so 256 turns sorting off; turning it on sorts the items once.
    list_of(call).set_sorted((n & 0xFF) != 0);
}

void clear(MemberCall& call)
{
    operand_b(call);
    list_of(call).clear();
}

void add(MemberCall& call)
{
    // The operand reads follow this member's layout in kStatements in order, the b slots included,
    // so each operand is consumed where the layout puts it.
    operand_b(call);
    std::string text = operand_s(call);
    operand_b(call);
    list_of(call).add(std::move(text));
}

void remove(MemberCall& call)
{
    operand_b(call);
    const int32_t position = operand_n(call);
    operand_b(call);
    // The range is checked here, so an invalid position changes nothing instead of reaching the
    // run-time error of remove's own check.
    StringList& list = list_of(call);
    // An invalid position is ignored.
    if (position >= 0 && static_cast<size_t>(position) < list.count())
        list.remove(position);
}

void exchange(MemberCall& call)
{
    operand_b(call);
    const int32_t i = operand_n(call);
    operand_b(call);
    const int32_t j = operand_n(call);
    operand_b(call);
    // Unlike Delete, an invalid i or j is a run-time error raised by exchange.
    list_of(call).exchange(i, j);
}

void ignore_expression(MemberCall& call) { call.interpreter.evaluate_last(); }

void insert(MemberCall& call)
{
    operand_b(call);
    const int32_t position = operand_n(call);
    operand_b(call);
    std::string text = operand_s(call);
    operand_b(call);
    // The position may equal the count, which appends; a sorted list refuses Insert with a
    // run-time error.
    list_of(call).insert(position, std::move(text));
}

void sort(MemberCall& call)
{
    operand_b(call);
    list_of(call).sort();
}

void set_item(MemberCall& call)
{
    const int32_t position = operand_n(call);
    std::string text = operand_s(call);
    // A sorted list refuses Item assignment as well, and the position must name an existing item.
    list_of(call).set_item(position, std::move(text));
}

void set_text(MemberCall& call)
{
    const std::string text = operand_s(call);
    list_of(call).set_text(text);
}

void load_file(MemberCall& call)
{
    operand_b(call);
    const std::string path = operand_s(call);
    operand_b(call);
    StringList& list = list_of(call);
    // The operands are read and the list looked up even in a sandboxed run, which then leaves the
    // list unchanged without touching the file system.
    if (!call.interpreter.state().sandboxed)
        list.set_text(read_whole_file(path));
}

void load_stream(MemberCall& call)
{
    Stream& stream = source_stream(call);
    operand_b(call);
    // Takes the text from the stream's current position to its end and replaces all items with its
    // lines.
    list_of(call).set_text(rest_of(stream));
}

void save_file(MemberCall& call)
{
    operand_b(call);
    const std::string path = operand_s(call);
    operand_b(call);
    const std::string text = list_of(call).text();
    // The text is built and all operands are read first, so a sandboxed run stops here with no
    // file created.
    if (call.interpreter.state().sandboxed)
        return;
    FileStream file(path, kModeCreate);
    file.write(text);
    // flush makes the pending bytes reach the file here, with any write error raised as a run-time
    // error of this member.
    file.flush();
}

void save_stream(MemberCall& call)
{
    Stream& stream = source_stream(call);
    operand_b(call);
    // Writes at the stream's current position and advances it, so a second save lands after the
    // first; a memory stream growing past its limit raises a run-time error.
    stream.write(list_of(call).text());
}

void add_strings(MemberCall& call)
{
    const ObjectRef ref = read_kind_first_operand(call.interpreter);
    operand_b(call);
    StringList& source = lookup<StringListObject>(call.interpreter.state(), ref.kind, ref.index).list;
    StringList& target = list_of(call);
    // A list added to itself adds each of its items once.
    const size_t count = source.count();
    // The copy is needed because item returns a reference into the source's vector, which add on
    // the same list may reallocate.
    for (size_t i = 0; i < count; ++i)
        target.add(std::string(source.item(static_cast<int64_t>(i))));
}

void split(MemberCall& call)
{
    const std::string text = operand_s(call);
    const std::string delimiter = operand_s(call);
    // The statement form drops the count that split returns; the read form pushes it.
    list_of(call).split(text, delimiter);
}

void join(MemberCall& call)
{
    const int32_t from = operand_n(call);
    const int32_t to = operand_n(call);
    const std::string delimiter = operand_s(call);
    // The statement form discards the joined text.
    list_of(call).join(from, to, delimiter);
}

// ---- reads ---------------------------------------------------------------------

void read_duplicates(MemberCall& call, EvalStacks& stacks) { stacks.push_number(list_of(call).duplicates); }
void read_count(MemberCall& call, EvalStacks& stacks) { stacks.push_number(static_cast<double>(list_of(call).count())); }
// Pushes 1 or 0 for the flag.
void read_sorted(MemberCall& call, EvalStacks& stacks) { stacks.push_number(list_of(call).sorted() ? 1 : 0); }

void read_index_of(MemberCall& call, EvalStacks& stacks)
{
    const std::string text = operand_s(call);
    // Pushes -1 when no item matches; matching ignores ASCII case.
    stacks.push_number(static_cast<double>(list_of(call).index_of(text)));
}

void read_item(MemberCall& call, EvalStacks& stacks)
{
    const int32_t position = operand_rounded(call);
    // An out-of-range position raises the list's run-time error rather than pushing an empty
    // string.
    stacks.push_string(list_of(call).item(position));
}

void read_text(MemberCall& call, EvalStacks& stacks) { stacks.push_string(list_of(call).text()); }

void read_split(MemberCall& call, EvalStacks& stacks)
{
    const std::string text = operand_s(call);
    const std::string delimiter = operand_s(call);
    stacks.push_number(static_cast<double>(list_of(call).split(text, delimiter)));
}

void read_join(MemberCall& call, EvalStacks& stacks)
{
    const int32_t from = operand_rounded(call);
    const int32_t to = operand_rounded(call);
    const std::string delimiter = operand_s(call);
    stacks.push_string(list_of(call).join(from, to, delimiter));
}

// Numbers pair statements with reads of the same property (0, 2, 10, 11, 17, 18); 7 is Ignore as a
// statement but IndexOf as a read, and Count (1) exists only as a read.
constexpr StatementMember kStatements[] = {
    // no name            layout                   handler
    {0, "Duplicates", "expr", set_duplicates},
    {2, "Sorted", "expr", set_sorted},
    {3, "Clear", "b", clear},
    {4, "Add", "b expr b", add},
    {5, "Delete", "b expr b", remove},
    {6, "Exchange", "b expr b ',' expr b", exchange},
    {7, "Ignore", "expr", ignore_expression},
    {8, "Insert", "b expr b ',' expr b", insert},
    {9, "Sort", "b", sort},
    {10, "Item", "expr ',' expr", set_item},
    {11, "Text", "expr", set_text},
    {12, "LoadFromFile", "b expr b", load_file},
    {13, "LoadFromStream", "objrefk b", load_stream},
    {14, "SaveToFile", "b expr b", save_file},
    {15, "SaveToStream", "objrefk b", save_stream},
    {16, "AddStrings", "objrefk b", add_strings},
    {17, "Split", "expr ',' expr", split},
    {18, "Join", "expr ',' expr ',' expr", join},
};

constexpr ReadMember kReads[] = {
    {0, "Duplicates", "", read_duplicates},
    {1, "Count", "", read_count},
    {2, "Sorted", "", read_sorted},
    {7, "IndexOf", "expr", read_index_of},
    {10, "Item", "expr", read_item},
    {11, "Text", "", read_text},
    {17, "Split", "expr ',' expr", read_split},
    {18, "Join", "expr ',' expr ',' expr", read_join},
};

// The second argument is not used; a new list starts empty, unsorted and with duplicates 0
// (Ignore).
std::unique_ptr<ObjectInstance> create(Interpreter&, int32_t) { return std::make_unique<StringListObject>(); }

}

const KindMembers& string_list_members()
{
    // Built once on the first call and shared by every later one.
    static const KindMembers members{member_table<kStatements>(), member_table<kReads>(), create};
    return members;
}

}
