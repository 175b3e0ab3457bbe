// The statement group (opcode 0): the sub-opcode table and its dispatch.
#include "console/console_handlers.hpp"
#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "exec/statement_handlers.hpp"
#include "exec/statement_table.hpp"
#include "native/library_calls.hpp"
#include "ui/ui_functions.hpp"

namespace basalt {

namespace {

// Each row gives the sub-opcode, the name the tools print, the operand layout they parse and the
// handler. Sub-opcodes 9, 39, 40 and 63 have no row. The five rows with a null handler (26, 42,
// 47, 48 and 67) are statements whose layout the tools know but which this runtime does not carry
// out.
constexpr StatementEntry kGroup[] = {
    // sub name              layout                                  handler
    {0, "dim", "dim", declare},
    {1, "message", "expr", show_message_statement},
    {2, "print", "expr end", print_line},
    {3, "call", "call", call_subroutine},
    {4, "ifnot", "expr 'goto' jump", conditional_jump},
    {5, "goto", "jump", go_to},
    {6, "return", "", return_from_body},
    {7, "for", "for ',' jump", for_loop},
    {8, "next", "jump", next_loop},
    {10, "color", "color", console_color},
    {11, "locate", "locate", console_locate},
    {12, "cls", "", console_cls},
    {13, "pause", "expr", pause_statement},
    {14, "stop", "", end_program},
    {15, "callvarargs", "varargs", call_with_varargs},
    {16, "exitfor", "jump", exit_for},
    {17, "gosub", "jump", gosub},
    {18, "gosubreturn", "", return_from_gosub},
    {19, "libcall", "library", library_call_statement},
    {20, "libfunction", "libraryfunction", library_function_statement},
    {21, "select", "u8 ',' expr", select_case},
    {22, "case", "caseitems ',' jump", case_items},
    {23, "endselect", "", end_select},
    {24, "randomize", "randomize", randomize},
    {25, "title", "expr", console_title},
    {26, "screencursor", "expr", nullptr},
    {27, "chdir", "expr", change_directory},
    {28, "chdrive", "expr", change_drive},
    {29, "mkdir", "expr", make_directory},
    {30, "rmdir", "expr", remove_directory},
    {31, "kill", "expr", delete_file},
    {32, "runwait", "expr", run_and_wait},
    {33, "run", "expr", run_and_go_on},
    {34, "rename", "expr ',' expr", rename_file},
    {35, "pagecopy", "expr ',' expr", console_page_copy},
    {36, "poke", "expr ',' expr", console_poke},
    {37, "playsound", "expr ',' expr", play_wav_file},
    {38, "doevents", "", ui::process_pending_messages},
    {41, "messagebox", "expr ',' expr ',' expr", message_box_statement},
    {42, "removemessage", "expr ',' expr", nullptr},
    {43, "copymemory", "expr ',' expr ',' expr", copy_memory},
    {44, "messagedialog", "expr ',' expr ',' expr ',' expr", message_dialog_statement},
    {45, "result2", "expr", result_pair2},
    {46, "result3", "expr", result_pair3},
    {47, "sendmessage", "expr ',' expr ',' expr ',' expr", nullptr},
    {48, "postmessage", "expr ',' expr ',' expr ',' expr", nullptr},
    {49, "printpage", "expr ',' expr end", console_print_page},
    {50, "pokepage", "expr ',' expr ',' expr", console_poke_page},
    {51, "outword", "expr ',' expr", port_out_word},
    {52, "callat", "callat", call_at_address},
    {53, "callvarargsat", "varargsat", call_at_address_with_varargs},
    {54, "lprint", "expr end", print_to_printer},
    {55, "enddoc", "", end_printing},
    {56, "redim", "redim", redeclare_array},
    {57, "restore", "u32", restore_data},
    {58, "setenv", "expr", set_environment_variable},
    {59, "write", "expr end", write_unbuffered},
    {60, "decimalseparator", "expr", set_decimal_separator},
    {61, "writeblock", "expr ',' expr", write_block},
    {62, "setarg", "expr ',' expr", set_command_line_item},
    {64, "sort", "sort", sort_array},
    {65, "outbyte", "expr ',' expr", port_out_byte},
    {66, "fill", "fill", fill_array},
    {67, "setcursor", "expr ',' expr", nullptr},
    {68, "keymode", "u8", console_key_mode},
    {69, "sound", "expr ',' expr", sound_tone},
    {70, "forgetlibrary", "expr", forget_library_statement},
    {71, "playresource", "u16 ',' expr", play_wav_resource},
    {72, "fillmemory", "expr ',' expr ',' expr", fill_memory},
};

// The tool rows and the dispatch below are both built from this one table at compile time, so a
// name, a layout and a handler can only change together.
constexpr auto kGroupRows = make_rows<StatementRow>(kGroup);
// Codes without a row dispatch to null, and rows with a null handler dispatch to
// statement_not_available. Sub-opcode 9 therefore finds null and is skipped, while sub-opcode 26
// (screencursor) stops the program with an error.
constexpr auto kGroupDispatch = make_dispatch<StatementHandler>(kGroup, nullptr, statement_not_available);

}

// The assembler and disassembler read the group's rows through this, while the executor uses the
// dispatch.
std::span<const StatementRow> group_rows() { return kGroupRows; }

DispatchView<StatementHandler> group_dispatch() { return kGroupDispatch.view(); }

// Runs one statement of the group and passes on the handler's answer about whether the executor
// run ends.
bool statement_group(Interpreter& interpreter)
{
    // The sub-opcode byte follows the opcode 0 byte that brought control here, and any of its
    // values is looked up in the dispatch.
    const uint8_t sub = interpreter.code().read_u8();
    // A sub-opcode without a row is skipped: only its own byte is consumed.
    if (StatementHandler handler = kGroupDispatch.view()[sub])
        return handler(interpreter);
    // Returning false keeps the executor run going; only a handler can end the run, by returning
    // true.
    return false;
}

// Reads no operands, does nothing and never ends the run.
bool no_operation(Interpreter&) { return false; }

}
