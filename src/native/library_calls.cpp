// The three library-call constructs share one decoder: the two names, the
// argument count byte, the result type (not for the call statement), then the
// typed arguments. A count of 1 or 2 is a short argument list, 3 and above a
// long one (201 to 255 stand for 255 − count arguments); the two lists convert
// and write back their arguments by different rules.
#include "native/library_calls.hpp"

#include "events/callbacks.hpp"
#include "events/handler_entry.hpp"
#include "exec/calls.hpp"
#include "native/failure_messages.hpp"
#include "native/foreign_call.hpp"
#include "native/library_cache.hpp"
#include "native/native_state.hpp"
#include "native/object_records.hpp"
#include "native/structure_addresses.hpp"
#include "values/numeric.hpp"
#include "values/value_store.hpp"

#include <cmath>
#include <cstring>

namespace basalt {

namespace {

constexpr uint8_t kEndOfExpression = 11;
constexpr size_t kMaxNameLength = 100;
constexpr uint8_t kFirstObjectCode = 30;
constexpr uint8_t kGlobalVariableToken = 1;
constexpr uint8_t kLocalVariableToken = 42;

enum class Construct : uint8_t {
    CallStatement,     // 19: no result
    FunctionStatement, // 20: result captured, then ignored
    Expression,        // token 17: result pushed
};

// Argument types of short lists and result types: String, Short, Integer,
// Word, Long and Double.
bool accepted_by_short_list(uint8_t code) { return code == 0 || (code >= 2 && code <= 5) || code == 7; }

std::string read_name(CodeStream& code, const char* what)
{
    const uint16_t length = code.read_u16();
    if (length > kMaxNameLength) [[unlikely]]
        throw RuntimeError(std::string(what) + " name of " + std::to_string(length) +
                           " bytes in a library call: names are at most 100 bytes long");
    return std::string(code.read_bytes(length));
}

// Round to the nearest integer, ties to even, in a 64-bit word: values beyond
// 32 bits are addresses on this platform.
int64_t round_word(double x)
{
    if (x > -2147483648.5 && x < 2147483647.5)
        return round32(x);
    if (!(x > -9.2e18 && x < 9.2e18)) [[unlikely]]
        raise_out_of_range(x);
    return static_cast<int64_t>(std::nearbyint(x));
}

// One argument as read and evaluated (the TDLLParams record of long lists).
struct Argument {
    uint8_t code = 0;
    uint8_t kind = Number;
    double number = 0;
    std::string text;
    int32_t object_index = 0;
    // A short list passes a String variable's own characters, so that the
    // callee can fill them in place: the variable, by store and index.
    std::string* variable = nullptr;
    bool names_variable = false;
    bool local = false;
    int16_t variable_index = 0;
};

enum class InPlace { Allowed, Copy };

// The integer arguments of a call: structure addresses are among them.
class Words {
public:
    int64_t add(int64_t word)
    {
        m_words[m_count++] = word;
        return word;
    }
    std::span<const int64_t> view() const { return {m_words.data(), m_count}; }

private:
    std::array<int64_t, kMaxForeignArguments> m_words{};
    size_t m_count = 0;
};

// A short list's string argument that is one String variable and nothing else.
void find_string_variable(Interpreter& interpreter, Argument& argument)
{
    const CodeStream& code = interpreter.code();
    const size_t at = code.position();
    if (at + 5 > code.size())
        return;
    const uint8_t* bytes = code.data() + at;
    if ((bytes[0] != kGlobalVariableToken && bytes[0] != kLocalVariableToken) || bytes[1] != KindString ||
        bytes[4] != kEndOfExpression)
        return;
    argument.names_variable = true;
    argument.local = bytes[0] == kLocalVariableToken;
    argument.variable_index = static_cast<int16_t>(bytes[2] | (bytes[3] << 8));
}

std::string& string_variable(RuntimeState& state, const Argument& argument)
{
    if (argument.local)
        return ScalarStores::locals(state.current_frame()).string_at(argument.variable_index);
    return ScalarStores::globals(state).string_at(argument.variable_index);
}

// Reads one argument after its type code: an expression for codes below 30,
// an object index (or the parameter that passes one on) for the others.
void read_argument(Interpreter& interpreter, Argument& argument, InPlace in_place)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    if (argument.code >= kFirstObjectCode) {
        int32_t index = code.read_s16();
        if (index == -1)
            index = parameter_reference(state, code.read_u8()).index;
        argument.object_index = index;
        return;
    }
    if (in_place == InPlace::Allowed && argument.code == KindString)
        find_string_variable(interpreter, argument);
    argument.kind = interpreter.evaluate_last();
    argument.number = state.last_number;
    if (argument.kind == String)
        argument.text = state.last_string;
    else
        argument.text.clear();
    if (argument.names_variable && argument.kind == String)
        argument.variable = &string_variable(state, argument);
}

void skip_argument(Interpreter& interpreter)
{
    Argument argument;
    argument.code = interpreter.code().read_u8();
    read_argument(interpreter, argument, InPlace::Copy);
}

// The number of arguments of a count byte, and whether they form a long list.
struct ArgumentList {
    unsigned count;
    bool is_long;
};

ArgumentList decode_count(uint8_t count_byte)
{
    if (count_byte <= 2)
        return {count_byte, false};
    const unsigned count = count_byte <= 200 ? count_byte : 255u - count_byte;
    if (count > kMaxForeignArguments) [[unlikely]]
        throw RuntimeError("library call with " + std::to_string(count) +
                           " arguments: at most 20 arguments can be passed");
    return {count, true};
}


ForeignResult invoke(Interpreter& interpreter, void* function, ForeignArguments& arguments,
                     ResultRegister result_register, const ForeignName& name)
{
    // The callback entries run the program's handlers on this interpreter.
    ActiveInterpreterScope scope(interpreter);
    return call_foreign(function, arguments, result_register, name);
}

ResultRegister register_for(uint8_t result_type)
{
    return result_type == KindDouble ? ResultRegister::Float : ResultRegister::Integer;
}

enum class Column { NoArguments, WithArguments };

// LastNumber or LastString from the call's result, by the result type.
void capture_result(RuntimeState& state, uint8_t result_type, const ForeignResult& result, Column column)
{
    switch (result_type) {
    case KindString: {
        const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(result.word));
        state.last_string.assign(text ? text : "");
        break;
    }
    case KindShort:
    case KindWord:
        state.last_number = column == Column::NoArguments ? static_cast<double>(result.word & 0xFFFF)
                                                          : word_to_number(result.word);
        break;
    case KindDouble: state.last_number = result.number; break;
    default: state.last_number = word_to_number(result.word); break;
    }
}

struct Binding {
    Construct construct;
    std::string library;
    std::string function;
    void* address;
    uint8_t result_type;
};

ForeignName name_of(const Binding& binding) { return {binding.library, binding.function}; }

void call_without_arguments(Interpreter& interpreter, const Binding& binding, bool always)
{
    ForeignArguments none;
    if (binding.construct == Construct::CallStatement) {
        invoke(interpreter, binding.address, none, ResultRegister::Integer, name_of(binding));
        return;
    }
    if (always) {
        // A long list of no arguments: the result type is not used.
        const ForeignResult result = invoke(interpreter, binding.address, none, ResultRegister::Integer, name_of(binding));
        interpreter.state().last_number = word_to_number(result.word);
        return;
    }
    if (!accepted_by_short_list(binding.result_type))
        return;
    const ForeignResult result =
        invoke(interpreter, binding.address, none, register_for(binding.result_type), name_of(binding));
    capture_result(interpreter.state(), binding.result_type, result, Column::NoArguments);
}

void call_short_list(Interpreter& interpreter, const Binding& binding, unsigned count)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    Argument arguments[2];
    arguments[0].code = code.read_u8();
    if (count == 2)
        read_argument(interpreter, arguments[0], InPlace::Allowed);
    const bool result_accepted =
        binding.construct == Construct::CallStatement || accepted_by_short_list(binding.result_type);
    if (!accepted_by_short_list(arguments[0].code) || !result_accepted) {
        // Not called; the operands left are read past so that the statement
        // after the call is found.
        if (count == 1)
            read_argument(interpreter, arguments[0], InPlace::Copy);
        else
            skip_argument(interpreter);
        return;
    }
    if (count == 1)
        read_argument(interpreter, arguments[0], InPlace::Allowed);
    if (count == 2) {
        arguments[1].code = code.read_u8();
        read_argument(interpreter, arguments[1], InPlace::Allowed);
        if (!accepted_by_short_list(arguments[1].code))
            return;
    }

    ForeignArguments foreign;
    Words words;
    for (unsigned i = 0; i < count; ++i) {
        Argument& argument = arguments[i];
        switch (argument.code) {
        case KindString:
            if (argument.variable)
                foreign.add_pointer(argument.variable->c_str());
            else
                foreign.add_pointer(argument.text.c_str());
            break;
        case KindDouble: foreign.add_double(argument.number); break;
        default: foreign.add_word(words.add(round_word(argument.number))); break;
        }
    }
    const uint8_t result_type =
        binding.construct == Construct::CallStatement ? static_cast<uint8_t>(KindInteger) : binding.result_type;
    ForeignResult result;
    {
        StructureAddresses structures(state, words.view());
        result = invoke(interpreter, binding.address, foreign, register_for(result_type), name_of(binding));
    }
    if (binding.construct != Construct::CallStatement)
        capture_result(state, result_type, result, Column::WithArguments);

    // The arguments go back into the slots of the next level; a string after
    // the call, with whatever the callee stored into its characters.
    for (unsigned i = 0; i < count; ++i) {
        Argument& argument = arguments[i];
        const size_t slot = state.next_level_slot(i);
        if (argument.code == KindString) {
            state.param_strings[slot] = argument.variable ? string_variable(state, argument) : argument.text;
        } else if (argument.kind == String) {
            state.param_strings[slot] = argument.text;
        } else {
            state.param_values[slot] = argument.number;
        }
    }
}

void call_long_list(Interpreter& interpreter, const Binding& binding, unsigned count)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    std::array<Argument, kMaxForeignArguments> arguments;
    for (unsigned i = 0; i < count; ++i) {
        arguments[i].code = code.read_u8();
        read_argument(interpreter, arguments[i], InPlace::Copy);
    }

    NativeState& native = state.subsystem<NativeState>();
    ForeignArguments foreign;
    Words words;
    for (unsigned i = 0; i < count; ++i) {
        const Argument& argument = arguments[i];
        switch (argument.code) {
        case KindString: {
            const size_t length = std::strlen(argument.text.c_str());
            auto block = std::make_unique<char[]>(length + 1);
            std::memcpy(block.get(), argument.text.c_str(), length + 1);
            native.last_string_block = block.get();
            foreign.add_pointer(block.get());
            native.string_blocks.push_back(std::move(block));
            break;
        }
        case KindByte: foreign.add_word(round_word(argument.number) & 0xFF); break;
        case KindShort: foreign.add_word(static_cast<int16_t>(round_word(argument.number) & 0xFFFF)); break;
        case KindWord: foreign.add_word(round_word(argument.number) & 0xFFFF); break;
        case KindInteger:
        case KindLong: foreign.add_word(words.add(round_word(argument.number))); break;
        case kRectangleCode:
        case kNotifyIconCode: foreign.add_pointer(object_record_address(state, argument.code, argument.object_index)); break;
        default:
            if (argument.code >= kFirstObjectCode)
                foreign.add_word(argument.object_index); // an object's index stands for it
            else
                foreign.add_single(static_cast<float>(argument.number));
            break;
        }
    }
    ForeignResult result;
    {
        StructureAddresses structures(state, words.view());
        result = invoke(interpreter, binding.address, foreign, ResultRegister::Integer, name_of(binding));
    }
    if (binding.construct != Construct::CallStatement)
        state.last_number = word_to_number(result.word);

    for (unsigned i = 0; i < count; ++i) {
        const size_t slot = state.next_level_slot(i);
        state.param_strings[slot] = arguments[i].text;
        state.param_values[slot] = arguments[i].number;
    }
}

void library_construct(Interpreter& interpreter, Construct construct)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    Binding binding{construct, {}, {}, nullptr, 0};
    binding.library = read_name(code, "library");
    void* library = library_handle(state, binding.library,
                                   construct == Construct::CallStatement ? NameCase::AsRead : NameCase::Upper);
    if (construct != Construct::CallStatement)
        state.last_string = binding.library;
    binding.function = read_name(code, "function");
    state.last_string = binding.function;
    const uint8_t count_byte = code.read_u8();
    if (construct != Construct::CallStatement)
        binding.result_type = code.read_u8();
    const ArgumentList list = decode_count(count_byte);

    if (library)
        binding.address = find_function(library, binding.function);
    if (!binding.address) {
        if (!library)
            report_missing_library(state, binding.library);
        else
            report_missing_function(state, binding.function);
        // The arguments are read (and evaluated) past, so that execution goes
        // on with the operands after the call.
        for (unsigned i = 0; i < list.count; ++i)
            skip_argument(interpreter);
        if (construct != Construct::CallStatement && (library || list.count == 2 || list.is_long)) {
            state.last_string.clear();
            state.last_number = 0;
        }
        return;
    }

    if (list.count == 0)
        call_without_arguments(interpreter, binding, list.is_long);
    else if (!list.is_long)
        call_short_list(interpreter, binding, list.count);
    else
        call_long_list(interpreter, binding, list.count);
}


}

bool library_call_statement(Interpreter& interpreter)
{
    library_construct(interpreter, Construct::CallStatement);
    run_continuation(interpreter);
    return false;
}

bool library_function_statement(Interpreter& interpreter)
{
    library_construct(interpreter, Construct::FunctionStatement);
    run_continuation(interpreter);
    return false;
}

void token_library_function(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t push_kind = code.read_u8();
    if (push_kind == KindByte || push_kind > KindDouble)
        return;
    library_construct(interpreter, Construct::Expression);
    RuntimeState& state = interpreter.state();
    switch (push_kind) {
    case KindString: stacks.push_string(state.last_string); break;
    case KindShort: stacks.push_number(static_cast<int16_t>(round_word(state.last_number) & 0xFFFF)); break;
    case KindWord: stacks.push_number(static_cast<double>(round_word(state.last_number) & 0xFFFF)); break;
    case KindInteger:
    case KindLong: stacks.push_number(static_cast<double>(round_word(state.last_number))); break;
    default: stacks.push_number(state.last_number); break;
    }
    run_continuation(interpreter);
}

bool forget_library_statement(Interpreter& interpreter)
{
    interpreter.evaluate_last();
    forget_library(interpreter.state(), interpreter.state().last_string);
    return false;
}

void fn_library_handle(Interpreter& interpreter, EvalStacks& stacks)
{
    interpreter.evaluate_last();
    void* handle = cached_library_handle(interpreter.state(), interpreter.state().last_string);
    stacks.push_number(static_cast<double>(reinterpret_cast<uintptr_t>(handle)));
}

}
