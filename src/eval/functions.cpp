// The built-in function table. Each family of functions lives in its own file;
// this file holds the one table that numbers them.
#include "eval/function_handlers.hpp"
#include "eval/function_table.hpp"
#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "events/callbacks.hpp"
#include "native/library_calls.hpp"

namespace basalt {

namespace {

constexpr FunctionRow kFunctions[] = {
    // number, name, argument layout, handler
    {0, "StrToNum", "expr", fn_str_to_num},
    {1, "NumToStr", "expr", fn_num_to_str},
    {2, "LeftStr", "expr expr", nullptr},
    {3, "RightStr", "expr expr", nullptr},
    {4, "MidStr", "expr expr expr", nullptr},
    {5, "CharOf", "expr", nullptr},
    {6, "CodeOf", "expr", nullptr},
    {7, "KeyInput", "", nullptr},
    {8, "ArgCount", "", fn_arg_count},
    {9, "ArgStr", "expr", fn_arg_str},
    {10, "VarArgNumberCount", "", fn_vararg_number_count},
    {11, "VarArgStringCount", "", fn_vararg_string_count},
    {12, "VarArgNumber", "expr", fn_vararg_number},
    {13, "VarArgString", "expr", fn_vararg_string},
    {14, "Length", "expr", fn_length},
    {15, "UpperStr", "expr", nullptr},
    {16, "LowerStr", "expr", nullptr},
    {17, "TrimLeft", "expr", nullptr},
    {18, "TrimRight", "expr", nullptr},
    {19, "FindStr", "expr expr expr", nullptr},
    {20, "MouseX", "", nullptr},
    {21, "MouseY", "", nullptr},
    {22, "FileExists", "expr", nullptr},
    {23, "DirExists", "expr", nullptr},
    {24, "Abs", "expr", nullptr},
    {25, "Cos", "expr", nullptr},
    {26, "Sin", "expr", nullptr},
    {27, "Tan", "expr", nullptr},
    {28, "ArcTan", "expr", nullptr},
    {29, "Sqrt", "expr", nullptr},
    {30, "Exp", "expr", nullptr},
    {31, "Ln", "expr", nullptr},
    {32, "IntPart", "expr", nullptr},
    {33, "RepeatChar", "expr expr", nullptr},
    {34, "Spaces", "expr", nullptr},
    {35, "InputLine", "", nullptr},
    {36, "Random", "optexpr", nullptr},
    {37, "Timer", "", nullptr},
    {38, "ScreenWidth", "", nullptr},
    {39, "ScreenHeight", "", nullptr},
    {40, "ScreenCursor", "", nullptr},
    {41, "CurrentDir", "", nullptr},
    {42, "HexStr", "expr", nullptr},
    {43, "CursorColumn", "expr", nullptr},
    {44, "CursorRow", "", nullptr},
    {45, "ScreenPeek", "expr", nullptr},
    {46, "NextParamNumber", "expr", fn_next_param_number},
    {47, "NextParamString", "expr", fn_next_param_string},
    {48, "MessageBox", "expr expr expr", fn_message_box},
    {49, "MessageDialog", "expr expr expr expr", fn_message_dialog},
    {50, "ConsoleInHandle", "", nullptr},
    {51, "ResultPair2", "", nullptr},
    {52, "ResultPair3", "", nullptr},
    {53, "IsConsoleProgram", "", nullptr},
    {54, "LowerBound", "arrayref expr", fn_lower_bound},
    {55, "UpperBound", "arrayref expr", fn_upper_bound},
    {56, "DateStr", "", nullptr},
    {57, "TimeStr", "", nullptr},
    {58, "ConsoleColumns", "", nullptr},
    {59, "ConsoleRows", "", nullptr},
    {60, "PagePeek", "expr expr", nullptr},
    {63, "DeleteStr", "expr expr expr", nullptr},
    {64, "InsertStr", "expr expr expr", nullptr},
    {65, "OverwriteStr", "expr expr expr", nullptr},
    {66, "Sign", "expr", nullptr},
    {67, "RoundHalfUp", "expr", nullptr},
    {68, "ConsoleOutHandle", "", nullptr},
    {69, "ReadData", "", nullptr},
    {70, "StartProcess", "expr expr", nullptr},
    {71, "Fix", "expr", nullptr},
    {72, "FracPart", "expr", nullptr},
    {73, "BinStr", "expr", nullptr},
    {74, "ConvertBase", "expr expr expr", nullptr},
    {75, "EnvStr", "expr", nullptr},
    {76, "FindFirstName", "expr expr", nullptr},
    {77, "FindNextName", "", nullptr},
    {78, "FoundName", "", nullptr},
    {79, "FoundTime", "", nullptr},
    {80, "FoundSize", "", nullptr},
    {81, "FoundAttr", "", nullptr},
    {82, "FoundShortName", "", nullptr},
    {83, "FoundDate", "", nullptr},
    {84, "FoundDosTime", "", nullptr},
    {85, "ArcSin", "expr", nullptr},
    {86, "ArcCos", "expr", nullptr},
    {87, "ReadStdIn", "expr", nullptr},
    {88, "Choose", "expr expr expr", nullptr},
    {89, "Rgb", "expr expr expr", nullptr},
    {90, "ChunkPosition", "expr", nullptr},
    {91, "ChunkCount", "", nullptr},
    {92, "FixedLength", "s16", nullptr},
    {93, "VarAddress", "varref", fn_var_address},
    {94, "PeekString", "expr", nullptr},
    {95, "FieldOf", "expr expr expr", nullptr},
    {96, "NumberOf", "expr", nullptr},
    {97, "PortInWord", "expr", fn_port_in_word},
    {98, "CountOf", "expr expr", nullptr},
    {99, "PortInByte", "expr", fn_port_in_byte},
    {100, "ReplaceAll", "expr expr expr", nullptr},
    {101, "FormatNum", "expr expr expr expr", nullptr},
    {102, "Reverse", "expr", nullptr},
    {103, "FindStrLast", "expr expr expr", nullptr},
    {104, "FormatStr", "expr list", nullptr},
    {105, "CursorHandle", "expr", nullptr},
    {106, "CallbackAddress", "addr u8", fn_callback_address},
    {107, "VariantType", "variantref", nullptr},
    {108, "LibraryHandle", "expr", fn_library_handle},
    {109, "Ceiling", "expr", nullptr},
    {110, "Floor", "expr", nullptr},
    {111, "MemCompare", "expr expr expr", nullptr},
    {112, "FunctionResult", "u8", fn_function_result},
    {113, "CursorX", "", nullptr},
    {114, "CursorY", "", nullptr},
    {115, "ScreenCell", "expr expr expr", nullptr},
};

void function_not_available(Interpreter& interpreter, EvalStacks&)
{
    const auto& code = interpreter.code();
    const uint8_t number = code.bytes()[code.position() - 1];
    std::string_view name = "?";
    for (const auto& row : kFunctions)
        if (row.number == number)
            name = row.name;
    throw RuntimeError("built-in function " + std::string(name) + " (number " + std::to_string(number) +
                       ") is not supported by this version of the runtime");
}

}

std::span<const FunctionRow> function_rows() { return kFunctions; }

const std::array<FunctionHandler, 256>& function_dispatch()
{
    static const std::array<FunctionHandler, 256> table = [] {
        std::array<FunctionHandler, 256> t{};
        for (const auto& row : kFunctions)
            t[row.number] = row.handler ? row.handler : function_not_available;
        return t;
    }();
    return table;
}

}
