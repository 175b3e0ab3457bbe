// The built-in function table. Each family of functions lives in its own file;
// this file holds the one table that numbers them.
#include "console/console_handlers.hpp"
#include "eval/function_handlers.hpp"
#include "eval/function_table.hpp"
#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "events/callbacks.hpp"
#include "native/library_calls.hpp"
#include "ui/ui_functions.hpp"

namespace basalt {

namespace {

// Declared ahead of the table because kFunctionDispatch needs it, while its own body needs
// kFunctionRows, which is defined after the table.
void function_not_available(Interpreter& interpreter, EvalStacks&);

// Numbers are not contiguous: 61 and 62 have no row. ScreenCursor (40) and CursorHandle (105) are
// listed with a null handler. IntPart (32) and Fix (71) share fn_int_part. Each layout string must
// match what its handler reads, because the assembler and disassembler take the argument layout
// from this table while the handler consumes the code stream on its own.
constexpr FunctionEntry kFunctions[] = {
    // number, name, argument layout, handler
    {0, "StrToNum", "expr", fn_str_to_num},
    {1, "NumToStr", "expr", fn_num_to_str},
    {2, "LeftStr", "expr expr", fn_left_str},
    {3, "RightStr", "expr expr", fn_right_str},
    {4, "MidStr", "expr expr expr", fn_mid_str},
    {5, "CharOf", "expr", fn_char_of},
    {6, "CodeOf", "expr", fn_code_of},
    {7, "KeyInput", "", fn_key_input},
    {8, "ArgCount", "", fn_arg_count},
    {9, "ArgStr", "expr", fn_arg_str},
    {10, "VarArgNumberCount", "", fn_vararg_number_count},
    {11, "VarArgStringCount", "", fn_vararg_string_count},
    {12, "VarArgNumber", "expr", fn_vararg_number},
    {13, "VarArgString", "expr", fn_vararg_string},
    {14, "Length", "expr", fn_length},
    {15, "UpperStr", "expr", fn_upper_str},
    {16, "LowerStr", "expr", fn_lower_str},
    {17, "TrimLeft", "expr", fn_trim_left},
    {18, "TrimRight", "expr", fn_trim_right},
    {19, "FindStr", "expr expr expr", fn_find_str},
    {20, "MouseX", "", ui::function_mouse_x},
    {21, "MouseY", "", ui::function_mouse_y},
    {22, "FileExists", "expr", fn_file_exists},
    {23, "DirExists", "expr", fn_dir_exists},
    {24, "Abs", "expr", fn_abs},
    {25, "Cos", "expr", fn_cos},
    {26, "Sin", "expr", fn_sin},
    {27, "Tan", "expr", fn_tan},
    {28, "ArcTan", "expr", fn_arc_tan},
    {29, "Sqrt", "expr", fn_sqrt},
    {30, "Exp", "expr", fn_exp},
    {31, "Ln", "expr", fn_ln},
    {32, "IntPart", "expr", fn_int_part},
    {33, "RepeatChar", "expr expr", fn_repeat_char},
    {34, "Spaces", "expr", fn_spaces},
    {35, "InputLine", "", fn_input_line},
    {36, "Random", "optexpr", fn_random},
    {37, "Timer", "", fn_timer},
    {38, "ScreenWidth", "", ui::function_screen_width},
    {39, "ScreenHeight", "", ui::function_screen_height},
    {40, "ScreenCursor", "", nullptr},
    {41, "CurrentDir", "", fn_current_dir},
    {42, "HexStr", "expr", fn_hex_str},
    {43, "CursorColumn", "expr", fn_cursor_column},
    {44, "CursorRow", "", fn_cursor_row},
    {45, "ScreenPeek", "expr", fn_screen_peek},
    {46, "NextParamNumber", "expr", fn_next_param_number},
    {47, "NextParamString", "expr", fn_next_param_string},
    {48, "MessageBox", "expr expr expr", fn_message_box},
    {49, "MessageDialog", "expr expr expr expr", fn_message_dialog},
    {50, "ConsoleInHandle", "", fn_console_in_handle},
    {51, "ResultPair2", "", fn_result_pair2},
    {52, "ResultPair3", "", fn_result_pair3},
    {53, "IsConsoleProgram", "", fn_is_console_program},
    {54, "LowerBound", "arrayref expr", fn_lower_bound},
    {55, "UpperBound", "arrayref expr", fn_upper_bound},
    {56, "DateStr", "", fn_date_str},
    {57, "TimeStr", "", fn_time_str},
    {58, "ConsoleColumns", "", fn_console_columns},
    {59, "ConsoleRows", "", fn_console_rows},
    {60, "PagePeek", "expr expr", fn_page_peek},
    {63, "DeleteStr", "expr expr expr", fn_delete_str},
    {64, "InsertStr", "expr expr expr", fn_insert_str},
    {65, "OverwriteStr", "expr expr expr", fn_overwrite_str},
    {66, "Sign", "expr", fn_sign},
    {67, "RoundHalfUp", "expr", fn_round_half_up},
    {68, "ConsoleOutHandle", "", fn_console_out_handle},
    {69, "ReadData", "", fn_read_data},
    {70, "StartProcess", "expr expr", fn_start_process},
    {71, "Fix", "expr", fn_int_part},
    {72, "FracPart", "expr", fn_frac_part},
    {73, "BinStr", "expr", fn_bin_str},
    {74, "ConvertBase", "expr expr expr", fn_convert_base},
    {75, "EnvStr", "expr", fn_env_str},
    {76, "FindFirstName", "expr expr", fn_find_first_name},
    {77, "FindNextName", "", fn_find_next_name},
    {78, "FoundName", "", fn_found_name},
    {79, "FoundTime", "", fn_found_time},
    {80, "FoundSize", "", fn_found_size},
    {81, "FoundAttr", "", fn_found_attr},
    {82, "FoundShortName", "", fn_found_short_name},
    {83, "FoundDate", "", fn_found_date},
    {84, "FoundDosTime", "", fn_found_dos_time},
    {85, "ArcSin", "expr", fn_arc_sin},
    {86, "ArcCos", "expr", fn_arc_cos},
    {87, "ReadStdIn", "expr", fn_read_std_in},
    {88, "Choose", "expr expr expr", fn_choose},
    {89, "Rgb", "expr expr expr", fn_rgb},
    {90, "ChunkPosition", "expr", fn_chunk_position},
    {91, "ChunkCount", "", fn_chunk_count},
    {92, "FixedLength", "s16", fn_fixed_length},
    {93, "VarAddress", "varref", fn_var_address},
    {94, "PeekString", "expr", fn_peek_string},
    {95, "FieldOf", "expr expr expr", fn_field_of},
    {96, "NumberOf", "expr", fn_number_of},
    {97, "PortInWord", "expr", fn_port_in_word},
    {98, "CountOf", "expr expr", fn_count_of},
    {99, "PortInByte", "expr", fn_port_in_byte},
    {100, "ReplaceAll", "expr expr expr", fn_replace_all},
    {101, "FormatNum", "expr expr expr expr", fn_format_num},
    {102, "Reverse", "expr", fn_reverse},
    {103, "FindStrLast", "expr expr expr", fn_find_str_last},
    {104, "FormatStr", "expr list", fn_format_str},
    {105, "CursorHandle", "expr", nullptr},
    {106, "CallbackAddress", "addr u8", fn_callback_address},
    {107, "VariantType", "variantref", fn_variant_type},
    {108, "LibraryHandle", "expr", fn_library_handle},
    {109, "Ceiling", "expr", fn_ceiling},
    {110, "Floor", "expr", fn_floor},
    {111, "MemCompare", "expr expr expr", fn_mem_compare},
    {112, "FunctionResult", "u8", fn_function_result},
    {113, "CursorX", "", ui::function_cursor_x},
    {114, "CursorY", "", ui::function_cursor_y},
    {115, "ScreenCell", "expr expr expr", fn_screen_cell},
};

// Built at compile time, so the name and layout lengths must fit RowText<23> and RowText<31>.
constexpr auto kFunctionRows = make_rows<FunctionRow>(kFunctions);
// Per the header, numbers without a row dispatch to null and read nothing more;
// function_not_available is passed alongside and can only name functions that have a row.
constexpr auto kFunctionDispatch = make_dispatch<FunctionHandler>(kFunctions, nullptr, function_not_available);

void function_not_available(Interpreter& interpreter, EvalStacks&)
{
    // The function number is the byte just before the current position, because the evaluator has
    // already read it before dispatching, as the header describes for handlers.
    const auto& code = interpreter.code();
    const uint8_t number = code.bytes()[code.position() - 1];
    // Stays "?" when no row carries this number.
    std::string_view name = "?";
    // A linear scan over the rows; with duplicate numbers the last match would win.
    for (const auto& row : kFunctionRows)
        if (row.number == number)
            name = row.name;
    // For number 40 the message reads "built-in function ScreenCursor (number 40) is not supported
    // by this version of the runtime".
    throw RuntimeError("built-in function " + std::string(name) + " (number " + std::to_string(number) +
                       ") is not supported by this version of the runtime");
}

}

// A view of the compile-time rows; it stays valid for the whole run.
std::span<const FunctionRow> function_rows() { return kFunctionRows; }

// A view into the static dispatch array, so there is no copy per call.
DispatchView<FunctionHandler> function_dispatch() { return kFunctionDispatch.view(); }

}
