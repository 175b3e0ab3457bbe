#include "eval/compiled_expression.hpp"

#include "eval/numeric.hpp"
#include "eval/token_handlers.hpp"
#include "exec/value_store.hpp"

#include <algorithm>
#include <cstring>

namespace basalt {

namespace {

bool is_compiled_operator(uint8_t token)
{
    switch (token) {
    case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58: case 59:
    case 60: case 61: case 62: case 63: case 64: case 65: case 70: case 71: case 73: case 74:
        return true;
    default:
        return false;
    }
}

bool is_unary(uint8_t token) { return token == 53 || token == 73; }

}

const CompiledOperation* CompiledExpressions::find(const CodeStream& code, size_t position, size_t& count,
                                                   size_t& end)
{
    if (m_index.size() != code.size()) [[unlikely]] {
        m_index.assign(code.size(), kUnknown);
        m_entries.clear();
        m_operations.clear();
    }
    if (position >= m_index.size())
        return nullptr;
    int32_t slot = m_index[position];
    if (slot == kUnknown) {
        slot = compile(code, position) ? static_cast<int32_t>(m_entries.size() - 1) : kNotCompilable;
        m_index[position] = slot;
    }
    if (slot < 0)
        return nullptr;
    const Entry& entry = m_entries[static_cast<size_t>(slot)];
    count = entry.count;
    end = entry.end;
    return m_operations.data() + entry.first;
}

bool CompiledExpressions::compile(const CodeStream& code, size_t position)
{
    const uint8_t* bytes = code.data();
    const size_t size = code.size();
    std::vector<CompiledOperation> operations;
    int depth = 0;
    size_t pos = position;
    auto need = [&](size_t n) { return pos + n <= size; };
    for (;;) {
        if (!need(1))
            return false;
        const uint8_t token = bytes[pos++];
        if (token == 11)
            break;
        if (token == 1 || token == 42) {
            if (!need(3))
                return false;
            const uint8_t kind = bytes[pos];
            int16_t index;
            std::memcpy(&index, bytes + pos + 1, 2);
            pos += 3;
            if (!is_numeric_kind(kind) || index < 0)
                return false;
            operations.push_back({token == 1 ? CompiledOperation::GlobalNumber : CompiledOperation::LocalNumber, kind,
                                  static_cast<uint32_t>(index), 0});
            ++depth;
        } else if (token == 12) {
            if (!need(2))
                return false;
            const uint8_t type = bytes[pos];
            const uint8_t number = bytes[pos + 1];
            pos += 2;
            if (!is_numeric_kind(type))
                return false;
            operations.push_back({CompiledOperation::Parameter, type, number, 0});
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
            operations.push_back({CompiledOperation::Constant, 0, 0, value});
            ++depth;
        } else if (is_compiled_operator(token)) {
            // Only streams where every operator finds its operands: the general
            // path keeps the rules for the others.
            const int operands = is_unary(token) ? 1 : 2;
            if (depth < operands)
                return false;
            depth -= operands - 1;
            operations.push_back({CompiledOperation::Operator, token, 0, 0});
        } else {
            return false;
        }
        if (depth > EvalStacks::kDepth)
            return false;
        // The general path stops at the end of the code before reading the end
        // token; such a stream stays with it.
        if (pos >= size)
            return false;
    }
    if (depth != 1)
        return false;
    m_entries.push_back({static_cast<uint32_t>(m_operations.size()), static_cast<uint32_t>(operations.size()),
                         static_cast<uint32_t>(pos)});
    m_operations.insert(m_operations.end(), operations.begin(), operations.end());
    return true;
}

namespace {

// A numeric parameter of the running call, converted for its type.
double parameter_value(RuntimeState& state, uint8_t type, uint32_t number)
{
    if (state.call_depth <= 0) [[unlikely]]
        throw RuntimeError("parameter " + std::to_string(number) + " read outside a subroutine or function");
    const size_t slot = static_cast<size_t>(state.call_depth - 1) * kArgumentSlots + number;
    const double value = slot < state.param_values.size() ? state.param_values[slot] : 0;
    switch (type) {
    case KindByte: return round32(value) & 0xFF;
    case KindShort: return static_cast<int16_t>(round32(value));
    case KindWord: return round32(value) & 0xFFFF;
    case KindInteger:
    case KindLong: return round32(value);
    default: return value;
    }
}

}

double run_compiled(Interpreter& interpreter, const CompiledOperation* operations, size_t count)
{
    RuntimeState& state = interpreter.state();
    double numbers[EvalStacks::kDepth];
    double* top = numbers - 1;
    for (const CompiledOperation* op = operations; op != operations + count; ++op) {
        switch (op->code) {
        case CompiledOperation::GlobalNumber:
            *++top = load_at(state.number_vars[op->kind], op->kind, static_cast<size_t>(op->index) * kKindWidth[op->kind]);
            break;
        case CompiledOperation::LocalNumber:
            *++top = load_at(state.current_frame().numbers[op->kind], op->kind,
                             static_cast<size_t>(op->index) * kKindWidth[op->kind]);
            break;
        case CompiledOperation::Parameter:
            *++top = parameter_value(state, op->kind, op->index);
            break;
        case CompiledOperation::Constant:
            *++top = op->value;
            break;
        case CompiledOperation::Operator: {
            switch (op->kind) {
            case 54: top[-1] = checked(top[-1] + top[0], top[-1], top[0], "addition"); --top; break;
            case 55: top[-1] = checked(top[-1] - top[0], top[-1], top[0], "subtraction"); --top; break;
            case 56: top[-1] = checked(top[-1] * top[0], top[-1], top[0], "multiplication"); --top; break;
            case 57: top[-1] = checked(top[-1] / top[0], top[-1], top[0], "division"); --top; break;
            case 60: top[-1] = top[-1] == top[0] ? -1.0 : 0.0; --top; break;
            case 61: top[-1] = top[-1] != top[0] ? -1.0 : 0.0; --top; break;
            case 62: top[-1] = top[-1] > top[0] ? -1.0 : 0.0; --top; break;
            case 63: top[-1] = top[-1] < top[0] ? -1.0 : 0.0; --top; break;
            case 64: top[-1] = top[-1] >= top[0] ? -1.0 : 0.0; --top; break;
            case 65: top[-1] = top[-1] <= top[0] ? -1.0 : 0.0; --top; break;
            case 73: top[0] = -top[0]; break;
            default: {
                // The rarer operators share the general handlers.
                EvalStacks stacks;
                stacks.kind = Number;
                stacks.number_count = static_cast<int>(top - numbers + 1);
                std::copy(numbers, top + 1, stacks.numbers);
                switch (op->kind) {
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
                std::copy(stacks.numbers, stacks.numbers + stacks.number_count, numbers);
                top = numbers + stacks.number_count - 1;
                break;
            }
            }
            break;
        }
        }
    }
    return numbers[0];
}

}
