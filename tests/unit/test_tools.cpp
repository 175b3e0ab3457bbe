// The assembler and the disassembler: byte-exact encodings of the language,
// its errors, and the round trips that keep listings and payloads identical.
#include "objects/object_model.hpp"
#include "tools/assembler.hpp"
#include "tools/disassembler.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

using namespace basalt;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes assemble_text(std::string_view source) { return assemble(source, std::filesystem::temp_directory_path()); }

// with_header writes exactly these five bytes, so main_code and with_header undo each other for
// any program that assembles without subroutines, resources or DATA.
constexpr size_t kMainStart = 5; // a payload without chunks or DATA: tag, length, main code

// The main code of a program without subroutines, resources or DATA.
Bytes main_code(std::string_view source)
{
    // The assembled payload still carries its five-byte prefix; only the tail past kMainStart is
    // compared by the encoding tests.
    const Bytes payload = assemble_text(source);
    if (payload.size() < kMainStart || payload[0] != 30 || payload[1] != 4)
        ADD_FAILURE() << "not a payload of main code alone";
    return Bytes(payload.begin() + kMainStart, payload.end());
}

// Builds a complete payload from bare main code by prefixing the same header that an empty source
// assembles to, so hand-written byte streams can be disassembled.
Bytes with_header(const Bytes& main)
{
    // The length field holds 4 with no DATA; in the layout test a block with 17 DATA bytes carries
    // 21, so this field counts the DATA bytes plus four.
    Bytes payload{30, 4, 0, 0, 0};
    payload.insert(payload.end(), main.begin(), main.end());
    return payload;
}

// Copies the object representation of value in host byte order. For example, raw(1.5) gives the
// eight bytes of that double, and raw(uint32_t(5)) gives a four-byte length field.
template <typename T> Bytes raw(T value)
{
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// Joins the parts in the order given. This lets an expected encoding mix literal bytes with raw()
// floating-point images.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Fails with the listing when it does not assemble back to the payload.
void expect_round_trip(const Bytes& payload)
{
    // A round trip means the listing, fed back to the assembler, reproduces the payload byte for
    // byte, including bytes the disassembler could only show as data.
    const std::string listing = disassemble(payload);
    Bytes again;
    try {
        // An AssemblyError here means the disassembler wrote text its own assembler rejects. It is
        // caught so the message comes with the listing that caused it.
        again = assemble_text(listing);
    } catch (const AssemblyError& error) {
        // FAIL() returns only from this helper, so loops that call it check HasFatalFailure() to
        // stop after the first bad payload.
        FAIL() << error.what() << "\nlisting:\n" << listing;
    }
    // Fatal, so a mismatch also ends the caller's current test once the caller checks
    // HasFatalFailure().
    ASSERT_EQ(again, payload) << "listing:\n" << listing;
}

// Pairs a source snippet with the main code bytes it must produce, the header excluded.
struct Encoding {
    const char* source;
    Bytes bytes;
};

// Runs every case even after a failure. SCOPED_TRACE tags each message with its source, and an
// AssemblyError becomes a non-fatal failure instead of aborting the loop.
void expect_encodings(const std::vector<Encoding>& cases)
{
    for (const Encoding& c : cases) {
        SCOPED_TRACE(c.source);
        try {
            EXPECT_EQ(main_code(c.source), c.bytes);
        } catch (const AssemblyError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// ---- expressions ---------------------------------------------------------------

TEST(ToolsExpressions, EmitsPostfixTokens)
{
    // Operands come first and the operator after them, and byte 11 closes each expression. For "2
    // + 3 * 4" the three literals 2,1,2 / 2,1,3 / 2,1,4 are followed by 56 for * and then 54 for
    // +. Parentheses only reorder the stream: with "(2 + 3) * 4", 54 comes right after the 3. Both
    // "1 - 2 - 3" and "2 ^ 3 ^ 2" apply their first operator before the second literal, so both
    // group from the left.
    expect_encodings({
        {".expr 2 + 3 * 4", {2, 1, 2, 2, 1, 3, 2, 1, 4, 56, 54, 11}},
        {".expr [ 2 3 4 * + ]", {2, 1, 2, 2, 1, 3, 2, 1, 4, 56, 54, 11}},
        {".expr (2 + 3) * 4", {2, 1, 2, 2, 1, 3, 54, 2, 1, 4, 56, 11}},
        {".expr 1 - 2 - 3", {2, 1, 1, 2, 1, 2, 55, 2, 1, 3, 55, 11}},
        {".expr 2 ^ 3 ^ 2", {2, 1, 2, 2, 1, 3, 58, 2, 1, 2, 58, 11}},
        {".expr -5", {2, 1, 5, 73, 11}},
        {".expr 2 ^ -1", {2, 1, 2, 2, 1, 1, 73, 58, 11}},
        {".expr not 1 = 2", {2, 1, 1, 2, 1, 2, 60, 53, 11}},
        {".expr 1 < 2 and 3 or 4 xor 5", {2, 1, 1, 2, 1, 2, 63, 2, 1, 3, 50, 2, 1, 4, 51, 2, 1, 5, 52, 11}},
        {".expr 7 mod 2 \\ 3", {2, 1, 7, 2, 1, 2, 59, 2, 1, 3, 74, 11}},
        {".expr 1 shl 2 <> 3 >= 4", {2, 1, 1, 2, 1, 2, 70, 2, 1, 3, 61, 2, 1, 4, 64, 11}},
        {".expr g.long.3 + l.byte.1", {1, 5, 3, 0, 42, 1, 1, 0, 54, 11}},
        {".expr \"ab\" + \"c\"", {2, 0, 2, 0, 'a', 'b', 2, 0, 1, 0, 'c', 54, 11}},
        {".expr p.long.2", {12, 5, 2, 11}},
        {".expr p.14.1(3)", {12, 14, 1, 1, 2, 1, 3, 11, 11}},
        {".expr a.long.2(1, 2)", {3, 5, 2, 0, 2, 2, 1, 1, 11, 2, 1, 2, 11, 11}},
        {".expr a.long.2(count(0) 7)", {3, 5, 2, 0, 0, 2, 1, 7, 11, 11}},
        {".expr Length(\"abc\")", {6, 14, 2, 0, 3, 0, 'a', 'b', 'c', 11, 11}},
        {".expr MidStr(\"a\", 2, 1)", {6, 4, 2, 0, 1, 0, 'a', 11, 2, 1, 2, 11, 2, 1, 1, 11, 11}},
        {".expr Random()", {6, 36, 11, 11}},
        {".expr Random(6)", {6, 36, 0, 2, 1, 6, 11, 11}},
        {".expr FormatStr(\"x\", 1, marker(5) 2)",
         {6, 104, 2, 0, 1, 0, 'x', 11, 0, 2, 1, 1, 11, 5, 2, 1, 2, 11, 11, 11}},
        {".expr FormatStr(\"x\")", {6, 104, 2, 0, 1, 0, 'x', 11, 11, 11}},
        {".expr LowerBound(a.long.2, 1)", {6, 54, 3, 5, 2, 0, 2, 1, 1, 11, 11}},
        {".expr UpperBound(p.double.1, 1)", {6, 55, 12, 1, 7, 2, 1, 1, 11, 11}},
        {".expr VarAddress(g.string.4)", {6, 93, 1, 4, 0, 0, 11}},
        {".expr VarAddress(a.byte.1(2))", {6, 93, 3, 1, 0, 1, 1, 2, 1, 2, 11, 11}},
        {".expr VariantType(g.variant.3)", {6, 107, 1, 3, 0, 11}},
        {".expr CallbackAddress(@1000, 2)", {6, 106, 0xE8, 3, 0, 0, 2, 11}},
        {".expr FunctionCall(61)", {6, 61, 11}},
        {".expr [ 5 - ]", {2, 1, 5, 55, 11}},
        {".expr [ 5 Negate ]", {2, 1, 5, 73, 11}},
        {".expr token(99)", {99, 11}},
        {".expr [ token(2 9) 1 ]", {2, 9, 2, 1, 1, 11}},
        {".expr [ ]", {11}},
        {".const TEN 10\n.expr TEN * 2", {2, 1, 10, 2, 1, 2, 56, 11}},
        {".const DOWN -3\n.expr DOWN", {2, 1, 3, 73, 11}},
        {".global total long 3\n.local count byte 1\n.expr total + count", {1, 5, 3, 0, 42, 1, 1, 0, 54, 11}},
    });
}

// The literal width follows the value. 0 to 255 take two header bytes 2,1 plus one byte, 256 to
// 32767 take 2,2 plus two bytes, and up to 2147483647 take 2,3 plus four bytes. Larger values,
// fractions and exponents become eight-byte doubles. 32768 already needs four bytes because it
// passes the two-byte upper bound of 32767.
TEST(ToolsExpressions, TypesLiteralsByValue)
{
    // lit(value, kind) forces a width whatever the value. bits32 and bits64 write the given bit
    // pattern unchanged, low byte first. Escapes in strings become single bytes after a two-byte
    // length.
    expect_encodings({
        {".expr 0", {2, 1, 0, 11}},
        {".expr 255", {2, 1, 255, 11}},
        {".expr 0x10", {2, 1, 16, 11}},
        {".expr 256", {2, 2, 0, 1, 11}},
        {".expr 32767", {2, 2, 0xFF, 0x7F, 11}},
        {".expr 32768", {2, 3, 0, 0x80, 0, 0, 11}},
        {".expr 2147483647", {2, 3, 0xFF, 0xFF, 0xFF, 0x7F, 11}},
        {".expr 2147483648", cat({{2, 7}, raw(2147483648.0), {11}})},
        {".expr 1.5", cat({{2, 7}, raw(1.5), {11}})},
        {".expr 1e3", cat({{2, 7}, raw(1000.0), {11}})},
        {".expr 2.5e-3", cat({{2, 7}, raw(2.5e-3), {11}})},
        {".expr lit(-5, short)", {2, 2, 0xFB, 0xFF, 11}},
        {".expr lit(1, integer)", {2, 3, 1, 0, 0, 0, 11}},
        {".expr lit(7, word)", {2, 4, 7, 0, 11}},
        {".expr lit(-1, long)", {2, 5, 0xFF, 0xFF, 0xFF, 0xFF, 11}},
        {".expr lit(0.1, single)", cat({{2, 6}, raw(0.1f), {11}})},
        {".expr lit(-0.0, double)", cat({{2, 7}, raw(-0.0), {11}})},
        {".expr lit(2, double)", cat({{2, 7}, raw(2.0), {11}})},
        {".expr bits32(0x7FC00001)", {2, 6, 0x01, 0x00, 0xC0, 0x7F, 11}},
        {".expr bits64(0x7FF0000000000001)", {2, 7, 1, 0, 0, 0, 0, 0, 0xF0, 0x7F, 11}},
        {".expr \"a\\\"\\\\\\n\\x01\"", {2, 0, 5, 0, 'a', '"', '\\', '\n', 1, 11}},
    });
}

// ---- statements ------------------------------------------------------------------

TEST(ToolsStatements, EncodeEveryOperandForm)
{
    // Each optional-operand form is listed separately because the bytes around the operands change
    // with which ones are present. Compare "color 14" with "color , 1", and the six locate forms.
    // A trailing ';' replaces the final 0 of print with 11, and end(N) writes N there directly. In
    // .byte, -1 is stored as 255, and .u16, .s16 and .u32 store their values low byte first.
    expect_encodings({
        {"print \"x\"", {0, 2, 2, 0, 1, 0, 'x', 11, 0}},
        {"print 1;", {0, 2, 2, 1, 1, 11, 11}},
        {"print 1 end(5)", {0, 2, 2, 1, 1, 11, 5}},
        {"let g.long.3 = 1", {1, 5, 3, 0, 2, 1, 1, 11}},
        {"let l.double.2 = 1", {42, 7, 2, 0, 2, 1, 1, 11}},
        {".global total long 3\nlet total = 1", {1, 5, 3, 0, 2, 1, 1, 11}},
        {"letelement a.long.2(1) = 5", {3, 5, 2, 0, 1, 2, 1, 1, 11, 2, 1, 5, 11}},
        {"dim g.long.3", {0, 0, 0, 1, 5, 3, 0}},
        {"dim static g.long.3", {0, 0, 1, 1, 5, 3, 0}},
        {"dim l.fixstr.2 * 10", {0, 0, 0, 1, 8, 2, 0, 2, 1, 10, 11}},
        {"dim array long 2 (10, 1 to 5)", {0, 0, 0, 3, 2, 1, 10, 11, 0, 0, 2, 1, 1, 11, 9, 2, 1, 5, 11, 11, 5, 2, 0}},
        {"dim array fixstr 1 (3) * 8", {0, 0, 0, 3, 2, 1, 3, 11, 0, 11, 8, 1, 0, 2, 1, 8, 11}},
        {"dim scope(7) form(9)", {0, 0, 7, 9}},
        {"redim preserve long 2 (20)", {0, 56, 2, 1, 20, 11, 0, 11, 0, 5, 2, 0}},
        {"redim string 1 (3 marker(4), next(6) 2)", {0, 56, 2, 1, 3, 11, 4, 6, 2, 1, 2, 11, 0, 11, 11, 0, 1, 0}},
        {"select 0, g.long.1", {0, 21, 0, 1, 5, 1, 0, 11}},
        {"case 1, 3 to 5, when 1, here\nhere:",
         {0, 22, 4, 2, 2, 1, 1, 11, 9, 2, 1, 3, 11, 0, 2, 1, 5, 11, 19, 2, 1, 1, 11, 0, 0, 0, 0}},
        {"case count(1) form(8) 1 to marker(3) 2, here\nhere:", {0, 22, 1, 8, 2, 1, 1, 11, 3, 2, 1, 2, 11, 0, 0, 0, 0}},
        {"case , here\nhere:", {0, 22, 0, 0, 0, 0, 0}},
        {"for g.long.0 = 1 to 10, here\nhere:", {0, 7, 1, 5, 0, 0, 2, 1, 1, 11, 2, 1, 10, 11, 2, 1, 1, 11, 0, 0, 0, 0}},
        {"for l.byte.1 = 10 to 1 step -1, here\nhere:",
         {0, 7, 0, 1, 1, 0, 2, 1, 10, 11, 2, 1, 1, 11, 2, 1, 1, 73, 11, 0, 0, 0, 0}},
        {"ifnot 1 goto here\nhere:", {0, 4, 2, 1, 1, 11, 0, 0, 0, 0}},
        {"color 14", {0, 10, 0, 2, 1, 14, 11, 11}},
        {"color 14, 1", {0, 10, 0, 2, 1, 14, 11, 0, 2, 1, 1, 11}},
        {"color , 1", {0, 10, 11, 2, 1, 1, 11}},
        {"locate 5", {0, 11, 0, 2, 1, 5, 11, 11}},
        {"locate 5, 10", {0, 11, 0, 2, 1, 5, 11, 0, 2, 1, 10, 11, 11}},
        {"locate 5, 10, 0", {0, 11, 0, 2, 1, 5, 11, 0, 2, 1, 10, 11, 0, 2, 1, 0, 11}},
        {"locate 5, , 25", {0, 11, 0, 2, 1, 5, 11, 2, 2, 1, 25, 11}},
        {"locate , 10", {0, 11, 11, 0, 2, 1, 10, 11, 11}},
        {"locate , , 0", {0, 11, 11, 11, 2, 1, 0, 11}},
        {"randomize", {0, 24, 11}},
        {"randomize 42", {0, 24, 0, 2, 1, 42, 11}},
        {"fill long 2 = 1, 2", {0, 66, 5, 2, 0, 0, 2, 1, 1, 11, 0, 2, 1, 2, 11, 11}},
        {"fill fixstr 1", {0, 66, 8, 1, 0}},
        {"sort a.long.2(1), a.long.2(10), 0", {0, 64, 5, 2, 0, 1, 2, 1, 1, 11, 5, 2, 0, 1, 2, 1, 10, 11, 2, 1, 0, 11}},
        {"callat 100 (long 1, ref 18 2, ref variant 4 form(0), ref 30 1 form(3) (2), ref 14 param 0)",
         {0, 52, 5, 2,  1, 100, 11, 5, 2, 1, 1, 11, 18, 2,    0,    9,
          4, 0,  0, 30, 1, 0,   3,  1, 2, 1, 2, 11, 14, 0xFF, 0xFF, 0}},
        {"callvarargsat flag(3) 100 (1, \"a\")", {0, 53, 3, 2, 1, 100, 11, 0, 2, 1, 1, 11, 0, 2, 0, 1, 0, 'a', 11, 11}},
        {"playresource 3, 0", {0, 71, 3, 0, 2, 1, 0, 11}},
        {"letarg p.long.1 = 2", {12, 5, 1, 2, 1, 2, 11}},
        {"letarg p.18.0(3) = 2", {12, 18, 0, 1, 2, 1, 3, 11, 2, 1, 2, 11}},
        {"letarg p.21.4\nletarg code(10)", {12, 21, 4, 12, 10}},
        {"restore 4", {0, 57, 4, 0, 0, 0}},
        {"keymode 1", {0, 68, 1}},
        {"rename \"a\", \"b\"", {0, 34, 2, 0, 1, 0, 'a', 11, 2, 0, 1, 0, 'b', 11}},
        {"stop\nend\nendbody\ncontinue\ngroup 9", {0, 14, 34, 11, 33, 0, 9}},
        {"STOP  # mnemonics ignore case; comments run to the end of the line", {0, 14}},
        {".byte 1 2 0xFF -1\n.u16 -1, 7\n.s16 -2\n.u32 0x01020304",
         {1, 2, 255, 255, 0xFF, 0xFF, 7, 0, 0xFE, 0xFF, 4, 3, 2, 1}},
    });
}

// Structures and calls whose operands the tools compute: each source
// assembles to its bytes, and the listing of those bytes shows the source.
TEST(ToolsStatements, StructuresAndFunctionCallsListAsWritten)
{
    // These encodings include fields that the assembler works out from the source, such as counts
    // and element kinds. They are checked twice: once as source to bytes, and once as bytes to a
    // listing.
    const std::vector<Encoding> cases = {
        {"structure declare s.3 (byte, double, fixstr * 3)", {37, 0, 0, 1, 3, 0, 1, 7, 8, 2, 1, 3, 11, 11}},
        {"structure declare static array 2 (0 to 9) (long, array long 5 (4), variant)",
         {37, 0, 1, 3, 2, 1, 0, 11, 9, 2, 1, 9, 11, 11, 2, 0, 5, 18, 2, 1, 4, 11, 0, 11, 5, 0, 9, 11}},
        {"structure declare scope(4) form(5) array 1 (2) ()", {37, 0, 4, 5, 2, 1, 2, 11, 0, 11, 1, 0, 11}},
        {"structure s.3.fixstr.2 = \"ab\"", {37, 63, 3, 0, 8, 2, 0, 2, 0, 2, 0, 'a', 'b', 11}},
        {"structure s.-1.18.1(2) = 5", {37, 63, 0xFF, 0xFF, 18, 1, 0, 1, 2, 1, 2, 11, 2, 1, 5, 11}},
        {"structure s.3.variant.0", {37, 63, 3, 0, 9, 0, 0}},
        {"structure code(5)", {37, 5}},
        {"structureelement sa.2.long.0(1, 2) = 7",
         {38, 63, 2, 0, 2, 2, 1, 1, 11, 2, 1, 2, 11, 5, 0, 0, 2, 1, 7, 11}},
        {"structureelement sa.2.21.3()(count(0) 1) = \"x\"",
         {38, 63, 2, 0, 0, 21, 3, 0, 0, 2, 1, 1, 11, 2, 0, 1, 0, 'x', 11}},
        {"structureelement code(1)", {38, 1}},
        {"structurecopy s.3 = s.4", {40, 0, 3, 0, 37, 4, 0}},
        {"structurecopy flag(2) s.3 = p.29.1", {40, 2, 3, 0, 12, 1}},
        {"structureelementcopy sa.2(5) = sa.1(1)", {41, 0, 2, 0, 1, 2, 1, 5, 11, 38, 1, 0, 1, 2, 1, 1, 11}},
        {"structureelementcopy sa.2() = form(3) sa.1(1)", {41, 0, 2, 0, 0, 3, 1, 0, 1, 2, 1, 1, 11}},
        {"letarg p.29.1.long.0 = 9", {12, 29, 1, 37, 63, 5, 0, 0, 2, 1, 9, 11}},
        {"letarg p.29.1.18.2(3) = 9", {12, 29, 1, 37, 63, 18, 2, 0, 1, 2, 1, 3, 11, 2, 1, 9, 11}},
        {"letarg p.29.0 form(5)", {12, 29, 0, 5}},
        {"letarg p.29.0 code(7)", {12, 29, 0, 37, 7}},
        {"call @0 (ref s.3, ref sa.2(1, 2), ref 29 4 form(9))",
         {0, 3, 3, 0, 0, 0, 0, 29, 3, 0, 37, 29, 2, 0, 38, 2, 2, 1, 1, 11, 2, 1, 2, 11, 29, 4, 0, 9}},
        {"print s.3.double.1", {0, 2, 37, 3, 0, 1, 7, 1, 0, 11, 0}},
        {"print s.3.18.0(2)", {0, 2, 37, 3, 0, 1, 18, 0, 0, 1, 2, 1, 2, 11, 11, 0}},
        {"print s.3 marker(0)", {0, 2, 37, 3, 0, 0, 11, 0}},
        {"print sa.2.long.1(g.long.0)", {0, 2, 38, 2, 0, 1, 1, 5, 0, 0, 11, 5, 1, 0, 11, 0}},
        {"print StructSize(s.3)", {0, 2, 39, 37, 3, 0, 11, 0}},
        {"print StructSize(sa.2(1))", {0, 2, 39, 38, 2, 0, 1, 2, 1, 1, 11, 11, 0}},
        {"print StructSize(form(5) sa.2())", {0, 2, 39, 5, 2, 0, 0, 11, 0}},
        {"print StructAddress(3)", {0, 2, 40, 3, 0, 11, 0}},
        {"print StructElementAddress(sa.2(1))", {0, 2, 41, 2, 0, 1, 2, 1, 1, 11, 11, 0}},
        {"print StructElementAddress(sa.2())", {0, 2, 41, 2, 0, 0, 11, 0}},
        {"print p.29.0.fixstr.2", {0, 2, 12, 29, 0, 37, 8, 2, 0, 11, 0}},
        {"print p.29.1.size", {0, 2, 12, 29, 1, 39, 11, 0}},
        {"print p.29.1.address", {0, 2, 12, 29, 1, 40, 1, 11, 0}},
        {"print p.29.1.address.2", {0, 2, 12, 29, 1, 40, 2, 11, 0}},
        {"print p.29.1 form(5)", {0, 2, 12, 29, 1, 5, 11, 0}},
        {"print UserFunctionCall(5 @0 (long 3))", {0, 2, 13, 5, 1, 0, 0, 0, 0, 5, 2, 1, 3, 11, 11, 0}},
        {"print UserFunctionCall(0 @0)", {0, 2, 13, 0, 0, 0, 0, 0, 0, 11, 0}},
        {"print UserFunctionCall(1)", {0, 2, 13, 1, 11, 0}},
        {"print IndirectFunctionCall(5 g.long.0 (string \"a\"))",
         {0, 2, 27, 5, 1, 1, 5, 0, 0, 11, 0, 2, 0, 1, 0, 'a', 11, 11, 0}},
    };
    expect_encodings(cases);
    // The listing is searched for the exact source line, indented four spaces and ended by a
    // newline. The disassembler must therefore choose the same spelling, argument order and
    // spacing as the case's source.
    for (const Encoding& c : cases) {
        const std::string listing = disassemble(with_header(c.bytes));
        EXPECT_NE(listing.find("    " + std::string(c.source) + "\n"), std::string::npos) << "listing:\n" << listing;
    }
    // Written without their prefix or with another case, names read the same.
    EXPECT_EQ(main_code("print S.3.LONG.1"), main_code("print s.3.5.1"));
    // Field kinds may be written as numbers, decimal or hex: here 1 and 0x7 encode the same as
    // byte and double.
    EXPECT_EQ(main_code("structure declare s.0 (1, 0x7)"), main_code("structure declare s.0 (byte, double)"));
}

TEST(ToolsLabels, JumpsAreRelativeToTheEndOfTheirField)
{
    // goto ahead: field at 7..10, ends at 11, target 17; goto top: ends at 17, target 5.
    EXPECT_EQ(main_code("top:\n    goto ahead\n    goto top\nahead: end"),
              Bytes({0, 5, 6, 0, 0, 0, 0, 5, 0xF4, 0xFF, 0xFF, 0xFF, 34}));
    // @N targets are absolute payload positions, with the offset counted from the end of the
    // four-byte field. goto @5 has its field at 7..10, so it stores 5 - 11 = -6 (0xFA...). goto
    // @17 ends at 17 and stores 0. .jump writes a bare field at 17..20, so @0 becomes 0 - 21 = -21
    // (0xEB...).
    EXPECT_EQ(main_code("goto @5\ngoto @17\n.jump @0"),
              Bytes({0, 5, 0xFA, 0xFF, 0xFF, 0xFF, 0, 5, 0, 0, 0, 0, 0xEB, 0xFF, 0xFF, 0xFF}));
}

// Subroutine chunks are emitted ahead of the header even though the source defines them after the
// main-code calls. Each subroutine's address is the position of its length field, one past the
// tag.
TEST(ToolsLabels, SubroutineAddressesPointAtTheLengthField)
{
    const Bytes payload = assemble_text(R"(
    call Second (long 1)
    callat Second
.sub First
    endbody
.end
.sub Second
    call First
    goto back
back:
    endbody
.end
    let g.long.0 = First
)");
    // Chunk lengths count the body plus four. First's one-byte body gives 5, and Second's 14-byte
    // body gives 18, so Second's tag sits at 6 and its address is 7. The goto back inside Second
    // targets the next statement, so its offset is 0. callat and the plain use of First as a value
    // both turn the address into a four-byte literal 2,3.
    const Bytes expected = {
        10, 5,  0, 0, 0, 11,                                            // First at address 1
        10, 18, 0, 0, 0, 0,  3, 0, 1, 0,  0,  0,  0, 5, 0, 0, 0, 0, 11, // Second at address 7
        30, 4,  0, 0, 0,                                                // no DATA
        0,  3,  1, 7, 0, 0,  0, 5, 2, 1,  1,  11,                       // call Second (long 1)
        0,  52, 0, 2, 3, 7,  0, 0, 0, 11,                               // callat Second
        1,  5,  0, 0, 2, 3,  1, 0, 0, 0,  11,                           // First as a number
    };
    EXPECT_EQ(payload, expected);
}

TEST(ToolsLayout, SectionsFollowTheLoaderOrderWhateverTheSourceOrder)
{
    // The resource file is written into its own temp folder, and that folder is passed to
    // assemble, which resolves "sound.bin" against it.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "basalt_tools_test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "sound.bin", std::ios::binary) << "WAV";
    const Bytes payload = assemble(R"(
    print 1
.data "12", 3, marker(7) "x"
.resource Snd hex "52 49"
.resource File "sound.bin"
.finaltag 31
.sub Later
    endbody
.end
    playresource File, 0
)",
                                   dir);
    // The order is subroutines, then resources in source order, then the final block with DATA,
    // then main code. Unlike subroutines, resource lengths are the bare content sizes, 2 and 3.
    // The final block uses the tag from .finaltag, and playresource File refers to File by its
    // index 1.
    const Bytes expected = {
        10, 5,  0, 0,   0,   11,                                             // the subroutine
        18, 2,  0, 0,   0,   0x52, 0x49,                                     // resource 0, inline
        18, 3,  0, 0,   0,   'W',  'A',  'V',                                // resource 1, from the file
        31, 21, 0, 0,   0,                                                   // final block, 17 DATA bytes
        2,  2,  0, '1', '2', 0,    2,    1,   3, 11, 7, 2, 0, 1, 0, 'x', 11, // DATA
        0,  2,  2, 1,   1,   11,   0,                                        // print 1
        0,  71, 1, 0,   2,   1,    0,    11,                                 // playresource File, 0
    };
    EXPECT_EQ(payload, expected);
    // With no code at all, the output is just the header with an empty DATA area.
    EXPECT_EQ(assemble_text(""), Bytes({30, 4, 0, 0, 0}));
    // .raw contributes payload bytes verbatim, with no header added, and successive .raw lines are
    // concatenated.
    EXPECT_EQ(assemble_text(".raw hex \"0A01\"\n.raw hex \"FF\""), Bytes({10, 1, 255}));
}

// ---- errors ----------------------------------------------------------------------

TEST(ToolsErrors, NameTheLineAndWhatWasExpected)
{
    // Messages start with the 1-based source line, and blank lines count: the goto on the third
    // line reports 3. A label that is never defined is reported at the line that uses it. A .sub
    // without .end is reported at the .sub line.
    const std::pair<const char*, const char*> cases[] = {
        {"print 1\nlet g.long.0 = to", "2: expected an expression after '=', found 'to'"},
        {"frobnicate 1", "1: unknown statement 'frobnicate'"},
        {"\n\ngoto nowhere", "3: unknown label or subroutine 'nowhere'"},
        {".end", "1: '.end' without an open '.sub'"},
        {".sub A\nprint 1", "1: subroutine 'A' has no .end"},
        {".const X 1\n.const X 2", "2: name 'X' is already defined"},
        {"x:\nx: end", "2: name 'x' is already defined"},
        {"print \"abc", "1: expected the closing '\"' of a string, found the end of the line"},
        {"print 1 2", "1: expected the end of the line after '1', found '2'"},
        {"for g.long.0 = 1 step 2, x", "1: expected 'to' after '1', found 'step'"},
        {"let g.long.0 = (1 + 2", "1: expected ')' after '2', found the end of the line"},
        {"keymode 300", "1: expected a number from 0 to 255 after 'keymode', found '300'"},
        {"let g.long.0 = lit(70000, short)", "1: 70000 does not fit a short literal"},
        {"object 30 1 2",
         "1: expected an object member (KIND.INDEX.MEMBER, e.g. stringlist.1.Count) after 'object', found '30'"},
        {"object stringlist.1.Frobnicate", "1: 'Frobnicate' is not a member of stringlist objects"},
        {"letarg p.30.0 = 1",
         "1: an object argument is written p.KIND.SLOT.MEMBER(OPERANDS), e.g. p.stringlist.0.Add(\"x\")"},
        {"letarg p.29.0 = 1",
         "1: expected a field (p.29.SLOT.KIND.FIELD), form(N) or code(N) after 'p.29.0', found '='"},
        {"structure s.3 = 1", "1: expected a field (s.INDEX.KIND.FIELD) after 'structure', found 's.3'"},
        {"structure declare array 2 (9) (18)",
         "1: expected an array field written 'array KIND NUMBER (DIMS)' after '(', found '18'"},
        {"structure declare s.0 (array long 1 (2))",
         "1: expected a kind (string, byte, short, ..., variant, or 0 to 255) after '(', found 'array'"},
        {"structurecopy s.3 = form(37) sa.1(1)",
         "1: expected an element form other than 12 and 37, before sa.NUMBER(SUBSCRIPTS), after '=', found 'form'"},
        {"call @0 (ref s.-1)", "1: index -1 passes a parameter on: write 'ref 29 param N'"},
        {"print p.29.0 + 1",
         "1: expected a field (p.29.N.KIND.FIELD), .size, .address or form(N) after 'p.29.0', found '+'"},
        {"print s.3 + 1", "1: expected a field (s.INDEX.KIND.FIELD) or marker(N) other than 1 after 's.3', found '+'"},
        {".finaltag 18", "1: final tag 18 would be read as a chunk tag"},
        {".raw hex \"01\"\nprint 1", "1: '.raw' gives the whole payload and cannot be combined with code"},
        {"let g.long.0 = ?", "1: unexpected character '?'"},
        {".expr Length(1, 2)", "1: expected ')' after '1', found ','"},
        {".expr UserFunctionCall(5 1 @1 (long 1))",
         "1: expected a subroutine name or @position after '5', found '1'"},
    };
    // Every source must throw AssemblyError with exactly the expected text. Any other exception
    // type escapes this loop and ends the test.
    for (const auto& [source, message] : cases) {
        SCOPED_TRACE(source);
        try {
            assemble_text(source);
            // Reached only when assemble_text returns normally, which counts as a failure for
            // these sources.
            ADD_FAILURE() << "assembled without error";
        } catch (const AssemblyError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

// ---- listings --------------------------------------------------------------------

const char* const kVariedProgram = R"(
.global total long 3
.const LIMIT 10
.sub Twice
    result p.long.0 * 2
    endbody
.end
.sub Greet
    dim l.string.0
    let l.string.0 = "Hi " + p.string.0
    print l.string.0
    return
.end
.resource Blob hex "00FF10"
.data "12", "abc", 3.5
    dim total
    dim array double 1 (LIMIT, 1 to 3)
    dim g.fixstr.0 * 8
    for g.long.0 = 1 to LIMIT step 2, done
top:
    let total = total + g.long.0 * (g.long.0 - 1) \ 2
    letelement a.double.1(g.long.0, 2) = Sqrt(g.long.0) / 3.0
    ifnot total > 5 and not total = 7 goto skip
    print total;
skip:
    next top
done:
    select 0, total mod 3
    case 0, when total > 100, 4 to 6, next_case
    print "zero"
    goto end_select
next_case:
    case 1, after
    print "one"
after:
end_select:
    endselect
    call Greet (string "you")
    callvarargs Twice (1, "a")
    gosub helper
    print UserFunctionCall(5 Twice (long 3))
    structure declare s.0 (byte, fixstr * 3)
    structure s.0.fixstr.1 = "abc"
    call Greet (string s.0.fixstr.1, ref s.0)
    color 14, 1
    locate 2, 3
    randomize
    print Random(6) + Length(LeftStr("abc", 2)) + Choose(1, -2.5, lit(3, word));
    write [ 1 2 ]
    fill long 0 = 1, 2, 3
    sort a.long.0(0), a.long.0(2), 1
    redim preserve double 1 (20)
    message "bye"
    end
helper:
    print UpperStr("x") + HexStr(255) + FormatStr("%d", 1, 2)
    gosubreturn
)";

// Assembles a program that touches most statement kinds and checks three things: nothing falls
// back to .byte, the listing reassembles identically, and selected lines read as expected.
TEST(ToolsRoundTrip, VariedProgramListsReadablyAndReassemblesIdentically)
{
    const Bytes payload = assemble_text(kVariedProgram);
    const std::string listing = disassemble(payload);
    // A .byte line would mean some statement could not be decoded into its statement form.
    EXPECT_EQ(listing.find(".byte"), std::string::npos) << listing;
    expect_round_trip(payload);
    // The listing has no access to source names. Globals appear by index (total as g.long.3),
    // constants appear as their values (LIMIT as 10), subroutines as S plus their address (Twice
    // at address 1 becomes S1), resources as R plus their index, and labels as L plus a position.
    // Each DATA item gets its own .data line.
    for (const char* line :
         {"    result p.long.0 * 2\n", "    let g.long.3 = g.long.3 + g.long.0 * (g.long.0 - 1) \\ 2\n",
          "    case 0, when g.long.3 > 100, 4 to 6, L", ".data \"abc\"\n", ".data 3.5\n",
          ".resource R0 hex \"00FF10\"\n", "    write [ 1 2 ]\n", "    dim array double 1 (10, 1 to 3)\n",
          "    dim l.string.0\n", "    print UserFunctionCall(5 S1 (long 3))\n",
          "    call S16 (string s.0.fixstr.1, ref s.0)\n",
          "    print Random(6) + Length(LeftStr(\"abc\", 2)) + Choose(1, -2.5, lit(3, word));\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << "missing: " << line << "\nlisting:\n" << listing;
}

// Random expressions of every operator, operand and nesting: the listing of
// what they assemble to must show them again as infix (no postfix fallback, no
// raw bytes), which only holds when the printer's parentheses and the parser's
// binding strengths agree.
class SourceGenerator {
public:
    // A fixed seed makes every run produce the same sources, so a failure can be reproduced from
    // its trace.
    explicit SourceGenerator(uint32_t seed) : m_random(seed) {}

    // Depth is an upper bound on operator nesting, not a target. Each level stops at a leaf with
    // probability 1/4, and it always stops once depth reaches zero.
    std::string expression(int depth)
    {
        static const char* const kOperands[] = {"7",          "40000",    "1.5",      "g.long.2",       "l.double.1",
                                                "\"s\\x01\"", "p.long.1", "Random()", "lit(-3, short)", "p.string.0"};
        static const char* const kBinary[] = {"+", "-",  "*", "/", "^",  "mod", "\\",  "and", "or",     "xor",
                                              "=", "<>", "<", ">", "<=", ">=",  "shl", "shr", "modinv", "charat"};
        // Even a leaf may wrap a subexpression in 3 of its 13 choices, and these recurse with ever
        // smaller depth. The expected number of child expressions is (1 + 1 + 2) / 13, which is
        // below one, so the recursion ends.
        if (depth <= 0 || pick(0, 3) == 0) {
            switch (pick(0, 12)) {
            case 0: return "a.long.2(" + expression(depth - 1) + ", 1)";
            case 1: return "Length(" + expression(depth - 1) + ")";
            case 2: return "MidStr(" + expression(depth - 1) + ", 2, " + expression(depth - 1) + ")";
            default: return kOperands[pick(0, std::size(kOperands) - 1)];
            }
        }
        // Two of the five choices build a binary operator. Mixing unary minus, not and explicit
        // parentheses with them tests whether the printer's parentheses match the parser's
        // precedence.
        switch (pick(0, 4)) {
        case 0: return "-" + expression(depth - 1);
        case 1: return "not " + expression(depth - 1);
        case 2: return "(" + expression(depth - 1) + ")";
        default:
            return expression(depth - 1) + " " + kBinary[pick(0, std::size(kBinary) - 1)] + " " + expression(depth - 1);
        }
    }

    // The label comes first so that every generated ifnot, case and for has a jump target that is
    // defined.
    std::string program()
    {
        std::string source = "top:\n";
        for (int i = 0; i < 4; ++i) {
            switch (pick(0, 3)) {
            case 0: source += "let g.long.1 = " + expression(4) + "\n"; break;
            case 1: source += "ifnot " + expression(3) + " goto top\n"; break;
            case 2:
                source += "case " + expression(2) + ", when " + expression(2) + ", " + expression(1) + " to " +
                          expression(1) + ", top\n";
                break;
            default:
                source +=
                    "for l.long.0 = " + expression(2) + " to " + expression(2) + " step " + expression(1) + ", top\n";
                break;
            }
        }
        return source;
    }

private:
    // Both bounds are inclusive. Only the engine keeps state between calls, so a new distribution
    // can be built on each call.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    std::mt19937 m_random;
};

TEST(ToolsRoundTrip, GeneratedSourcesListAsInfix)
{
    // 300 programs from seed 99 cover combinations that no hand-written case lists.
    SourceGenerator generator(99);
    for (int i = 0; i < 300; ++i) {
        const std::string source = generator.program();
        SCOPED_TRACE(source);
        const Bytes payload = assemble_text(source);
        const std::string listing = disassemble(payload);
        // A '[' in the listing means the printer fell back to the bracketed postfix form for an
        // expression it could not write as infix.
        ASSERT_EQ(listing.find('['), std::string::npos) << listing;
        ASSERT_EQ(listing.find(".byte"), std::string::npos) << listing;
        expect_round_trip(payload);
        // Stops at the first fatal failure so the trace shows a single failing source.
        if (HasFatalFailure())
            return;
    }
}

TEST(ToolsRoundTrip, ListsOddStreamsInTheirExactForms)
{
    // Each stream is shown in the one form that reassembles to it. A lone minus after one operand
    // is listed in brackets. 5.0 keeps its ".0" because a bare 5 would assemble as a one-byte
    // literal. -0.5 needs lit because "-0.5" would assemble as 0.5 followed by the negate token
    // 73. lit(5, short) is written out for the same width reason. A truncated statement becomes
    // .byte.
    const std::pair<Bytes, const char*> cases[] = {
        {{0, 2, 2, 1, 5, 55, 11, 0}, "    print [ 5 - ]\n"},
        {{0, 2, 2, 1, 1, 2, 1, 2, 11, 0}, "    print [ 1 2 ]\n"},
        {{0, 2, 11, 0}, "    print [ ]\n"},
        {{0, 2, 99, 2, 1, 1, 11, 0}, "    print [ token(99) 1 ]\n"},
        {{0, 2, 2, 9, 2, 1, 1, 11, 0}, "    print [ token(2 9) 1 ]\n"},
        {{1, 5, 0, 0, 2, 1, 1, 2, 1, 2, 54, 2, 1, 3, 56, 11}, "    let g.long.0 = (1 + 2) * 3\n"},
        {{1, 5, 0, 0, 2, 1, 1, 2, 1, 2, 2, 1, 3, 54, 55, 11}, "    let g.long.0 = 1 - (2 + 3)\n"},
        {{1, 5, 0, 0, 2, 1, 1, 53, 2, 1, 2, 50, 11}, "    let g.long.0 = not 1 and 2\n"},
        {{1, 5, 0, 0, 2, 1, 1, 2, 1, 2, 50, 53, 11}, "    let g.long.0 = not (1 and 2)\n"},
        {cat({{0, 2, 2, 7}, raw(5.0), {11, 0}}), "    print 5.0\n"},
        {cat({{0, 2, 2, 7}, raw(-0.5), {11, 0}}), "    print lit(-0.5, double)\n"},
        {{0, 2, 2, 2, 5, 0, 11, 0}, "    print lit(5, short)\n"},
        {{2, 34}, "    .byte 2\n    end\n"},
        {{0, 9}, "    group 9\n"},
        {{0, 2, 2, 1}, "    .byte 0 2 2 1\n"},
        {{0, 5, 0, 0, 0, 0}, "    goto L11\nL11:\n"},
        {{0, 5, 0, 0, 0, 0x80}, "    goto @-2147483637\n"},
    };
    for (const auto& [main, expected] : cases) {
        const Bytes payload = with_header(main);
        const std::string listing = disassemble(payload);
        SCOPED_TRACE(listing);
        EXPECT_NE(listing.find(expected), std::string::npos) << "expected " << expected;
        expect_round_trip(payload);
    }
}

TEST(ToolsRoundTrip, BrokenChunkStructureIsListedWhole)
{
    // Cases include an empty payload, a header cut short, a length of 2 on a subroutine tag, and a
    // final block whose length of 9 is not matched by the bytes that follow. None may be listed
    // with a .main section, yet each must still reassemble to the same bytes.
    for (const Bytes& payload :
         {Bytes{}, Bytes{30, 4, 0}, Bytes{10, 2, 0, 0, 0, 30, 4, 0, 0, 0}, Bytes{30, 9, 0, 0, 0}}) {
        EXPECT_EQ(disassemble(payload).find(".main"), std::string::npos);
        expect_round_trip(payload);
    }
}

TEST(ToolsDescribe, OneStatementForTraces)
{
    // Offsets are absolute payload positions, and the main code starts at 5.
    const Bytes payload = assemble_text("let g.long.0 = g.long.0 + 1\ngoto @5\n.byte 2");
    EXPECT_EQ(describe_statement(payload, 5), "let g.long.0 = g.long.0 + 1");
    // The let statement is 13 bytes: 1,5,0,0 for the target, 1,5,0,0 and 2,1,1 for the operands,
    // then 54 and 11. That places the goto at 5 + 13 = 18, and its six bytes end at 24, where the
    // .byte begins.
    EXPECT_EQ(describe_statement(payload, 18), "goto @5");
    EXPECT_EQ(describe_statement(payload, 24), ".byte 2");
}

// ---- fuzz ------------------------------------------------------------------------

// Random code bytes biased towards what the tables read: opcodes, tokens, end
// bytes and small operands, so that most statements decode part-way.
class CodeGenerator {
public:
    explicit CodeGenerator(uint32_t seed) : m_random(seed) {}

    // Returns exactly length bytes, so a length of 0 gives an empty code block.
    Bytes code(size_t length)
    {
        Bytes bytes;
        while (bytes.size() < length)
            bytes.push_back(next_byte());
        return bytes;
    }

    // Writes the tag, a four-byte length equal to the body size plus extra, and the body. Callers
    // pass 4 for subroutines and the final block and 0 for resources, matching the lengths in the
    // layout test.
    void chunk(Bytes& out, uint8_t tag, const Bytes& body, uint32_t extra)
    {
        out.push_back(tag);
        const Bytes length = raw(static_cast<uint32_t>(body.size() + extra));
        out.insert(out.end(), length.begin(), length.end());
        out.insert(out.end(), body.begin(), body.end());
    }

    Bytes payload()
    {
        Bytes out;
        // The order is up to three subroutine chunks, up to two resources, one final block, then
        // up to 80 bytes of main code. The chunk bodies are random bytes, so their statements
        // rarely decode in full.
        const int subs = pick(0, 3);
        for (int i = 0; i < subs; ++i)
            chunk(out, 10, code(static_cast<size_t>(pick(0, 40))), 4);
        const int resources = pick(0, 2);
        for (int i = 0; i < resources; ++i)
            chunk(out, 18, code(static_cast<size_t>(pick(0, 8))), 0);
        // 30 is listed twice, so it is picked on two draws in five. The other draws give tags 0,
        // 255 or 10 in the final position.
        static constexpr uint8_t kTags[] = {30, 30, 0, 255, 10};
        uint8_t tag = kTags[pick(0, 4)];
        // When no resource precedes it, tag 10 is replaced by 31.
        if (tag == 10 && resources == 0)
            tag = 31;
        chunk(out, tag, code(static_cast<size_t>(pick(0, 12))), 4);
        const Bytes main = code(static_cast<size_t>(pick(0, 80)));
        out.insert(out.end(), main.begin(), main.end());
        return out;
    }

    // Public so that the ArbitraryBytes test can draw its own lengths from the same engine.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

private:
    uint8_t next_byte()
    {
        // Repeated entries weight the draw: 11 appears four times and 54 twice.
        static constexpr uint8_t kCommon[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11,  11, 11, 11,  12,
                                              13, 14, 15, 17, 19, 21, 22, 24, 27, 28, 33,  34, 37, 42,  50,
                                              53, 54, 55, 56, 58, 60, 66, 73, 75, 36, 104, 54, 93, 107, 255,
                                              29, 38, 39, 40, 41, 63};
        // One draw in four is uniform over 0 to 255, one in four is a small value from 0 to 12,
        // and the remaining half come from kCommon. sizeof kCommon equals its element count
        // because the elements are single bytes.
        switch (pick(0, 3)) {
        case 0: return static_cast<uint8_t>(pick(0, 255));
        case 1: return static_cast<uint8_t>(pick(0, 12));
        default: return kCommon[pick(0, sizeof kCommon - 1)];
        }
    }

    std::mt19937 m_random;
};

TEST(ToolsFuzz, RandomCodeInValidChunksRoundTrips)
{
    // 3000 payloads from one fixed seed. The trace names the payload's index so a failure can be
    // found again.
    CodeGenerator generator(20240611);
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE("payload " + std::to_string(i));
        expect_round_trip(generator.payload());
        if (HasFatalFailure())
            return;
    }
}

TEST(ToolsFuzz, ArbitraryBytesRoundTrip)
{
    // Bare code with no header and no chunk structure, from 0 to 40 bytes long, so the
    // disassembler must list bytes it cannot split into sections.
    CodeGenerator generator(7);
    for (int i = 0; i < 1000; ++i) {
        SCOPED_TRACE("payload " + std::to_string(i));
        expect_round_trip(generator.code(static_cast<size_t>(generator.pick(0, 40))));
        if (HasFatalFailure())
            return;
    }
}

TEST(ToolsFuzz, DeeplyNestedExpressionsRoundTrip)
{
    // 500 nested Length calls, each the token pair 6,14, wrap a single literal. Each call's
    // argument closes with 11, plus one more 11 for the let's expression, which makes 501 closing
    // bytes.
    Bytes nested_calls{1, 5, 0, 0};
    for (int i = 0; i < 500; ++i)
        nested_calls.insert(nested_calls.end(), {6, 14});
    nested_calls.insert(nested_calls.end(), {2, 1, 1});
    nested_calls.insert(nested_calls.end(), 501, 11);

    // 5000 literals followed by 4999 plus tokens add the last two first, giving 1 + (1 + (...))
    // nested to the right. As with "1 - (2 + 3)", the listing needs parentheses at every level.
    Bytes right_nested{1, 5, 0, 0};
    for (int i = 0; i < 5000; ++i)
        right_nested.insert(right_nested.end(), {2, 1, 1});
    right_nested.insert(right_nested.end(), 4999, 54);
    right_nested.push_back(11);

    // 5000 negate tokens in a row over one literal: the deepest unary chain.
    Bytes negations{1, 5, 0, 0, 2, 1, 1};
    negations.insert(negations.end(), 5000, 73);
    negations.push_back(11);

    for (const Bytes& main : {nested_calls, right_nested, negations})
        expect_round_trip(with_header(main));
}

}

// ---- objects -------------------------------------------------------------------

namespace {

// These test rows only need to parse and list, so their handler does nothing.
void no_statement(basalt::MemberCall&) {}

// A kind of this test only (code 200 has no row, so it is written kind200),
// with the operand items that the kinds of this folder do not use.
constexpr basalt::StatementMember kTestMembers[] = {
    {1, "Items", "objlist", no_statement},
    {2, "Handler", "addr", no_statement},
    {3, "Styles", "items", no_statement},
};

}

TEST(ToolsObjects, EncodingsListAsWritten)
{
    // Registers the table under code 200, which has no name row, so sources write the kind as
    // kind200. This must happen before the cases below are assembled or listed.
    basalt::register_kind_members(200, basalt::KindMembers{basalt::member_table<kTestMembers>(), {}, nullptr});
    const std::vector<Encoding> cases = {
        {"object stringlist.1.Add(\"x\")", {8, 74, 1, 0, 4, 0, 2, 0, 1, 0, 'x', 11, 0}},
        {"object stringlist.1.Add(marker(4) \"x\" marker(11))", {8, 74, 1, 0, 4, 4, 2, 0, 1, 0, 'x', 11, 11}},
        {"object stringlist.1.member(99)", {8, 74, 1, 0, 99}},
        {"objectelement stringlist.a2(1).Clear", {29, 74, 2, 0, 1, 2, 1, 1, 11, 3, 0}},
        {"letarg p.stringlist.0.Sort", {12, 74, 0, 9, 0}},
        {"print stringlist.1.Item(0)", {0, 2, 8, 74, 1, 0, 10, 2, 1, 0, 11, 11, 0}},
        {"print stringlist.a2().Count", {0, 2, 29, 74, 2, 0, 0, 1, 11, 0}},
        {"print p.stringlist.1.Count", {0, 2, 12, 74, 1, 1, 11, 0}},
        {"object socket.0.NotifyForm(form.1)", {8, 52, 0, 0, 23, 8, 30, 1, 0}},
        {"object socket.0.NotifyForm(form.a3(2))", {8, 52, 0, 0, 23, 29, 30, 3, 0, 1, 2, 1, 2, 11}},
        {"object socket.0.NotifyForm(p.form.2)", {8, 52, 0, 0, 23, 12, 30, 2}},
        {"object socket.0.NotifyForm(form(5) form.1)", {8, 52, 0, 0, 23, 5, 30, 1, 0}},
        {"object stringlist.0.LoadFromStream(memorystream.3)", {8, 74, 0, 0, 13, 47, 8, 3, 0, 0}},
        {"object memorystream.0.CopyFrom(filestream.1, 5)", {8, 47, 0, 0, 9, 46, 8, 1, 0, 0, 2, 1, 5, 11, 0}},
        {"object memorystream.0.CopyFrom(p.filestream.2, 5)", {8, 47, 0, 0, 9, 46, 12, 2, 0, 2, 1, 5, 11, 0}},
        {"object filestream.0.WriteArray(a.long.2(1), 3)",
         {8, 46, 0, 0, 19, 3, 5, 2, 0, 1, 2, 1, 1, 11, 2, 1, 3, 11}},
        {"object filestream.0.ReadArray(p.18.1(0), 3)", {8, 46, 0, 0, 20, 12, 18, 1, 1, 2, 1, 0, 11, 2, 1, 3, 11}},
        {"object filestream.0.WriteFieldBlock(s.1.18.2)", {8, 46, 0, 0, 22, 37, 1, 0, 18, 2, 0}},
        {"object filestream.0.WriteFieldBlock(sa.0.18.2(3))", {8, 46, 0, 0, 22, 38, 0, 0, 1, 2, 1, 3, 11, 18, 2, 0}},
        {"object filestream.0.WriteFieldBlock(code(5) 7)", {8, 46, 0, 0, 22, 5, 7, 0}},
        {"object kind200.0.Items(menuitem.1, menuitem.a0(2))",
         {8, 200, 0, 0, 1, 37, 8, 1, 0, 37, 29, 0, 0, 1, 2, 1, 2, 11, 11}},
        {"object kind200.0.Items()", {8, 200, 0, 0, 1, 11}},
        {"object kind200.0.Handler(@16)", {8, 200, 0, 0, 2, 16, 0, 0, 0}},
        {"object kind200.0.Styles(1, 2)", {8, 200, 0, 0, 3, 0, 2, 1, 1, 11, 0, 2, 1, 2, 11, 11}},
        {"dim g.stringlist.3", {0, 0, 0, 1, 74, 3, 0}},
        {"dim array stringlist 2 (5)", {0, 0, 0, 3, 2, 1, 5, 11, 0, 11, 74, 2, 0}},
        {"call @0 (ref stringlist 1 form(8))", {0, 3, 1, 0, 0, 0, 0, 74, 1, 0, 8}},
    };
    expect_encodings(cases);
    // As in the structure test, each encoding's listing must contain the exact source line,
    // indented four spaces.
    for (const Encoding& c : cases) {
        const std::string listing = disassemble(with_header(c.bytes));
        EXPECT_NE(listing.find("    " + std::string(c.source) + "\n"), std::string::npos) << "listing:\n" << listing;
    }
    // Kind and member names ignore case.
    EXPECT_EQ(main_code("object StringList.1.ADD(\"x\")"), main_code("object stringlist.1.Add(\"x\")"));
}
