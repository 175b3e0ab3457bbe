#include "eval/compiled_expression.hpp"

#include "values/numeric.hpp"
#include "eval/token_handlers.hpp"
#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "values/value_store.hpp"

#include <algorithm>
#include <cstring>

namespace basalt {

namespace {

using Op = CompiledOperation;

// Operators with an operation code of their own, by token.
bool binary_code(uint8_t token, Op::Code& code)
{
    switch (token) {
    case 54: code = Op::Add; return true;
    case 55: code = Op::Subtract; return true;
    case 56: code = Op::Multiply; return true;
    case 57: code = Op::Divide; return true;
    case 60: code = Op::Equal; return true;
    case 61: code = Op::NotEqual; return true;
    case 62: code = Op::Greater; return true;
    case 63: code = Op::Less; return true;
    case 64: code = Op::GreaterOrEqual; return true;
    case 65: code = Op::LessOrEqual; return true;
    default: return false;
    }
}

// The rarer operators that the general handlers carry out.
bool other_operator(uint8_t token)
{
    switch (token) {
    case 50: case 51: case 52: case 53: case 58: case 59: case 70: case 71: case 74: return true;
    default: return false;
    }
}

bool is_unary(uint8_t token) { return token == 53 || token == 73; }

Op::Code global_code(uint8_t kind)
{
    switch (kind) {
    case KindByte: return Op::GlobalByte;
    case KindShort: return Op::GlobalShort;
    case KindWord: return Op::GlobalWord;
    case KindSingle: return Op::GlobalSingle;
    case KindDouble: return Op::GlobalDouble;
    default: return Op::GlobalInteger;
    }
}

// Folds "constant, operator" into one operation where the operator has a
// constant form.
void append_operator(std::vector<Op>& operations, Op::Code code)
{
    if (!operations.empty() && operations.back().code == Op::Constant) {
        Op::Code folded;
        switch (code) {
        case Op::Add: folded = Op::AddConstant; break;
        case Op::Subtract: folded = Op::SubtractConstant; break;
        case Op::Multiply: folded = Op::MultiplyConstant; break;
        case Op::Divide: folded = Op::DivideConstant; break;
        case Op::Equal: folded = Op::EqualConstant; break;
        case Op::NotEqual: folded = Op::NotEqualConstant; break;
        case Op::Greater: folded = Op::GreaterConstant; break;
        case Op::Less: folded = Op::LessConstant; break;
        case Op::GreaterOrEqual: folded = Op::GreaterOrEqualConstant; break;
        case Op::LessOrEqual: folded = Op::LessOrEqualConstant; break;
        default: folded = code; break;
        }
        if (folded != code) {
            operations.back().code = folded;
            return;
        }
    }
    operations.push_back({code, 0, 0, 0, 0});
}

// A numeric parameter of the running call, converted for its type.
[[noreturn]] void raise_parameter_outside(uint32_t number)
{
    throw RuntimeError("parameter " + std::to_string(number) + " read outside a subroutine or function");
}

// The stored value of a parameter of the running call.
[[gnu::always_inline]] inline double parameter_slot(RuntimeState& state, uint32_t number)
{
    if (state.call_depth <= 0) [[unlikely]]
        raise_parameter_outside(number);
    const size_t slot = static_cast<size_t>(state.call_depth - 1) * kArgumentSlots + number;
    return slot < state.param_values.size() ? state.param_values[slot] : 0;
}

double parameter_value(RuntimeState& state, uint8_t type, uint32_t number)
{
    const double value = parameter_slot(state, number);
    switch (type) {
    case KindByte: return round32(value) & 0xFF;
    case KindShort: return static_cast<int16_t>(round32(value));
    case KindWord: return round32(value) & 0xFFFF;
    case KindInteger:
    case KindLong: return round32(value);
    default: return value;
    }
}

template <typename T>
[[gnu::always_inline]] inline double load_global(const ByteStore& store, uint32_t offset)
{
    if (offset + sizeof(T) > store.size()) [[unlikely]]
        return 0;
    T value;
    std::memcpy(&value, store.data() + offset, sizeof(T));
    return static_cast<double>(value);
}

// Runs one of the rarer operators on its operands, the one or two top values
// (`top` is the next free entry).
void other_operation(Interpreter& interpreter, uint8_t token, double*& top)
{
    const int operands = is_unary(token) ? 1 : 2;
    double* first = top - operands;
    EvalStacks stacks;
    stacks.kind = Number;
    stacks.number_count = operands;
    std::copy(first, top, stacks.numbers);
    switch (token) {
    case 50: op_and(interpreter, stacks); break;
    case 51: op_or(interpreter, stacks); break;
    case 52: op_xor(interpreter, stacks); break;
    case 53: op_not(interpreter, stacks); break;
    case 58: op_power(interpreter, stacks); break;
    case 59: op_mod(interpreter, stacks); break;
    case 70: op_shift_left(interpreter, stacks); break;
    case 71: op_shift_right(interpreter, stacks); break;
    case 74: op_int_divide(interpreter, stacks); break;
    }
    *first = stacks.numbers[0];
    top = first + 1;
}

}

void CompiledExpressions::attach(const CodeStream& code)
{
    if (m_cache.reset_for(code.size()))
        m_operations.clear();
}

const CompiledExpression* CompiledExpressions::find_slow(const CodeStream& code, size_t position)
{
    attach(code);
    return m_cache.compile_at(position, [&](size_t at) { return compile(code, at); });
}

std::optional<CompiledExpression> CompiledExpressions::compile(const CodeStream& code, size_t position)
{
    std::vector<Op> operations;
    size_t end = 0;
    if (!compile_into(code, position, 0, operations, end))
        return std::nullopt;
    return add(operations, end);
}

CompiledExpression CompiledExpressions::add(const std::vector<CompiledOperation>& operations, size_t end)
{
    auto block = std::make_unique<CompiledOperation[]>(operations.size());
    std::copy(operations.begin(), operations.end(), block.get());
    const CompiledExpression entry{block.get(), static_cast<uint32_t>(operations.size()), static_cast<uint32_t>(end)};
    m_operations.push_back(std::move(block));
    return entry;
}

bool CompiledExpressions::compile_element(const CodeStream& code, size_t position, uint8_t kind, int number, int base,
                                          std::vector<CompiledOperation>& operations, size_t& end)
{
    if (!is_numeric_kind(kind) || number < 0 || number >= kArraysPerKind || position >= code.size())
        return false;
    int count = code.data()[position];
    if (count == 0)
        count = 1;
    if (count > kMaxDimensions)
        return false;
    size_t pos = position + 1;
    for (int k = 0; k < count; ++k) {
        if (!compile_into(code, pos, base + k, operations, pos))
            return false;
        operations.push_back({Op::Truncate, 0, 0, 0, 0});
    }
    operations.push_back({Op::ElementPosition, kind, static_cast<uint8_t>(count), static_cast<uint32_t>(number), 0});
    end = pos;
    return true;
}

bool CompiledExpressions::compile_into(const CodeStream& code, size_t position, int base,
                                       std::vector<CompiledOperation>& operations, size_t& end)
{
    const uint8_t* bytes = code.data();
    const size_t size = code.size();
    int depth = 0;
    size_t pos = position;
    auto need = [&](size_t n) { return pos + n <= size; };
    for (;;) {
        if (!need(1))
            return false;
        const uint8_t token = bytes[pos++];
        if (token == 11)
            break;
        Op::Code code_of_operator;
        if (token == 1 || token == 42) {
            if (!need(3))
                return false;
            const uint8_t kind = bytes[pos];
            int16_t index;
            std::memcpy(&index, bytes + pos + 1, 2);
            pos += 3;
            if (!is_numeric_kind(kind) || index < 0)
                return false;
            const uint32_t offset = static_cast<uint32_t>(index) * kKindWidth[kind];
            operations.push_back({token == 1 ? global_code(kind) : Op::LocalNumber, kind, 0, offset, 0});
            ++depth;
        } else if (token == 3) {
            if (!need(3))
                return false;
            const uint8_t kind = bytes[pos];
            int16_t number;
            std::memcpy(&number, bytes + pos + 1, 2);
            pos += 3;
            if (!compile_element(code, pos, kind, number, base + depth, operations, pos))
                return false;
            operations.push_back({Op::ElementLoad, kind, 0, 0, 0});
            ++depth;
        } else if (token == 13) {
            // A function with a numeric result and arguments by value.
            if (!need(6))
                return false;
            const uint8_t result_type = bytes[pos];
            const uint8_t count = bytes[pos + 1];
            uint32_t entry;
            std::memcpy(&entry, bytes + pos + 2, 4);
            pos += 6;
            if (result_type < 2 || result_type > 8)
                return false;
            for (uint8_t i = 0; i < count; ++i) {
                if (!need(1))
                    return false;
                const uint8_t argument = bytes[pos++];
                if (argument >= 13 || argument == KindVariant)
                    return false;
                if (!compile_into(code, pos, base + depth, operations, pos))
                    return false;
                operations.push_back({Op::StoreArgument, 0, 0, i, 0});
            }
            // A byte 33 after the call runs statements from inside the
            // expression: the general path handles it.
            if (pos < size && bytes[pos] == 33)
                return false;
            operations.push_back({Op::CallFunction, result_type, 0, entry, static_cast<double>(pos)});
            ++depth;
        } else if (token == 12) {
            if (!need(2))
                return false;
            const uint8_t type = bytes[pos];
            const uint8_t number = bytes[pos + 1];
            pos += 2;
            if (!is_numeric_kind(type))
                return false;
            const Op::Code code_of_parameter = type == KindInteger || type == KindLong    ? Op::RoundedParameter
                                               : type == KindSingle || type == KindDouble ? Op::PlainParameter
                                                                                          : Op::Parameter;
            operations.push_back({code_of_parameter, type, 0, number, 0});
            ++depth;
        } else if (token == 2) {
            if (!need(1))
                return false;
            const uint8_t type = bytes[pos++];
            double value;
            switch (type) {
            case 1: if (!need(1)) return false; value = bytes[pos]; pos += 1; break;
            case 2: { if (!need(2)) return false; int16_t v; std::memcpy(&v, bytes + pos, 2); value = v; pos += 2; break; }
            case 3:
            case 5: { if (!need(4)) return false; int32_t v; std::memcpy(&v, bytes + pos, 4); value = v; pos += 4; break; }
            case 4: { if (!need(2)) return false; uint16_t v; std::memcpy(&v, bytes + pos, 2); value = v; pos += 2; break; }
            case 6: { if (!need(4)) return false; float v; std::memcpy(&v, bytes + pos, 4); value = v; pos += 4; break; }
            case 7: { if (!need(8)) return false; std::memcpy(&value, bytes + pos, 8); pos += 8; break; }
            default: return false;
            }
            operations.push_back({Op::Constant, 0, 0, 0, value});
            ++depth;
        } else if (binary_code(token, code_of_operator) || token == 73 || other_operator(token)) {
            // Only streams where every operator finds its operands: the general
            // path keeps the rules for the others.
            const int operands = is_unary(token) ? 1 : 2;
            if (depth < operands)
                return false;
            depth -= operands - 1;
            if (token == 73)
                operations.push_back({Op::Negate, 0, 0, 0, 0});
            else if (other_operator(token))
                operations.push_back({Op::OtherOperator, token, 0, 0, 0});
            else
                append_operator(operations, code_of_operator);
        } else {
            return false;
        }
        // Each evaluation has a stack of its own in the general path (where a
        // deeper one is an error); all of them share one stack here.
        if (depth > EvalStacks::kDepth || base + depth > kStackDepth)
            return false;
        // The general path stops at the end of the code before reading the end
        // token; such a stream stays with it.
        if (pos >= size)
            return false;
    }
    if (depth != 1)
        return false;
    end = pos;
    return true;
}

double run_compiled(Interpreter& interpreter, const CompiledOperation* operations, size_t count)
{
    RuntimeState& state = interpreter.state();
    double numbers[CompiledExpressions::kStackDepth];
    double* top = numbers; // the next free entry
    for (const Op* op = operations; op != operations + count; ++op) {
        switch (op->code) {
        case Op::GlobalByte: *top++ = load_global<uint8_t>(state.number_vars[KindByte], op->offset); break;
        case Op::GlobalShort: *top++ = load_global<int16_t>(state.number_vars[KindShort], op->offset); break;
        case Op::GlobalInteger: *top++ = load_global<int32_t>(state.number_vars[op->kind], op->offset); break;
        case Op::GlobalWord: *top++ = load_global<uint16_t>(state.number_vars[KindWord], op->offset); break;
        case Op::GlobalSingle: *top++ = load_global<float>(state.number_vars[KindSingle], op->offset); break;
        case Op::GlobalDouble: *top++ = load_global<double>(state.number_vars[KindDouble], op->offset); break;
        case Op::LocalNumber:
            *top++ = load_at(state.current_frame().numbers[op->kind], op->kind, op->offset);
            break;
        case Op::Parameter: *top++ = parameter_value(state, op->kind, op->offset); break;
        case Op::RoundedParameter: *top++ = round32(parameter_slot(state, op->offset)); break;
        case Op::PlainParameter: *top++ = parameter_slot(state, op->offset); break;
        case Op::Constant: *top++ = op->value; break;
        case Op::Add: top[-2] = checked(top[-2] + top[-1], top[-2], top[-1], "addition"); --top; break;
        case Op::Subtract: top[-2] = checked(top[-2] - top[-1], top[-2], top[-1], "subtraction"); --top; break;
        case Op::Multiply: top[-2] = checked(top[-2] * top[-1], top[-2], top[-1], "multiplication"); --top; break;
        case Op::Divide: top[-2] = checked(top[-2] / top[-1], top[-2], top[-1], "division"); --top; break;
        case Op::AddConstant: top[-1] = checked(top[-1] + op->value, top[-1], op->value, "addition"); break;
        case Op::SubtractConstant: top[-1] = checked(top[-1] - op->value, top[-1], op->value, "subtraction"); break;
        case Op::MultiplyConstant: top[-1] = checked(top[-1] * op->value, top[-1], op->value, "multiplication"); break;
        case Op::DivideConstant: top[-1] = checked(top[-1] / op->value, top[-1], op->value, "division"); break;
        case Op::EqualConstant: top[-1] = top[-1] == op->value ? -1.0 : 0.0; break;
        case Op::NotEqualConstant: top[-1] = top[-1] != op->value ? -1.0 : 0.0; break;
        case Op::GreaterConstant: top[-1] = top[-1] > op->value ? -1.0 : 0.0; break;
        case Op::LessConstant: top[-1] = top[-1] < op->value ? -1.0 : 0.0; break;
        case Op::GreaterOrEqualConstant: top[-1] = top[-1] >= op->value ? -1.0 : 0.0; break;
        case Op::LessOrEqualConstant: top[-1] = top[-1] <= op->value ? -1.0 : 0.0; break;
        case Op::Equal: top[-2] = top[-2] == top[-1] ? -1.0 : 0.0; --top; break;
        case Op::NotEqual: top[-2] = top[-2] != top[-1] ? -1.0 : 0.0; --top; break;
        case Op::Greater: top[-2] = top[-2] > top[-1] ? -1.0 : 0.0; --top; break;
        case Op::Less: top[-2] = top[-2] < top[-1] ? -1.0 : 0.0; --top; break;
        case Op::GreaterOrEqual: top[-2] = top[-2] >= top[-1] ? -1.0 : 0.0; --top; break;
        case Op::LessOrEqual: top[-2] = top[-2] <= top[-1] ? -1.0 : 0.0; --top; break;
        case Op::Negate: top[-1] = -top[-1]; break;
        case Op::OtherOperator: other_operation(interpreter, op->kind, top); break;
        case Op::Truncate:
            // A subscript is evaluated into LastNumber before it is truncated.
            state.last_number = top[-1];
            top[-1] = trunc32(top[-1]);
            break;
        case Op::ElementPosition: {
            double* first = top - op->count;
            *first = static_cast<double>(element_position_of(state, op->kind, static_cast<int>(op->offset), first, op->count));
            top = first + 1;
            break;
        }
        case Op::ElementLoad: top[-1] = load_element(state, op->kind, static_cast<size_t>(top[-1])); break;
        case Op::StoreArgument:
            state.last_number = top[-1];
            store_argument(state, op->offset, *--top);
            break;
        case Op::CallFunction:
            *top++ = call_numeric_function(interpreter, op->offset, static_cast<size_t>(op->value));
            break;
        case Op::ElementStore:
            // The value is in LastNumber before the store, which may fail.
            state.last_number = top[-1];
            store_element_at(state, op->kind, static_cast<size_t>(top[-2]), top[-1]);
            top[-2] = top[-1];
            --top;
            break;
        }
    }
    return numbers[0];
}

}
