#include "exec/interpreter.hpp"

#include "eval/subscript_terms.hpp"
#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "exec/statement_handlers.hpp"
#include "exec/statement_table.hpp"
#include "exec/structures.hpp"
#include "values/number_format.hpp"
#include "values/value_store.hpp"

#include <algorithm>
#include <array>
#include <pthread.h>
#include <cstdio>
#include <exception>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace basalt {

namespace {

// A known statement that this runtime does not carry out yet: stopping with a
// clear error beats silently skipping its operands as opcodes.
bool statement_not_available(Interpreter& interpreter)
{
    const auto& bytes = interpreter.code().bytes();
    const size_t at = interpreter.statement_position();
    const uint8_t opcode = bytes[at];
    std::string_view name = "?";
    if (opcode == 0 && at + 1 < bytes.size()) {
        for (const auto& row : group_rows())
            if (row.code == bytes[at + 1])
                name = row.name;
    } else {
        for (const auto& row : opcode_rows())
            if (row.code == opcode)
                name = row.name;
    }
    throw RuntimeError("statement '" + std::string(name) + "' is not supported by this version of the runtime");
}

using DispatchTable = std::array<StatementHandler, 256>;

DispatchTable build_table(std::span<const StatementRow> rows)
{
    DispatchTable table{};
    for (const auto& row : rows)
        table[row.code] = row.handler ? row.handler : statement_not_available;
    return table;
}

const DispatchTable& opcode_dispatch()
{
    static const DispatchTable table = build_table(opcode_rows());
    return table;
}

}

const DispatchTable& group_dispatch_table()
{
    static const DispatchTable table = build_table(group_rows());
    return table;
}

void EvalStacks::overflow(const char* what)
{
    throw RuntimeError(std::string("expression too complex: more than 8 pending ") + what);
}

Interpreter::Interpreter(RuntimeState& state, InterpreterOptions options)
    : m_state(state), m_options(std::move(options)), m_opcode_dispatch(opcode_dispatch()),
      m_group_dispatch(group_dispatch_table()),
      m_watched(static_cast<bool>(m_options.trace) || m_options.statement_budget != 0)
{
}

void Interpreter::find_stack_floor()
{
    pthread_attr_t attributes;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstack(&attributes, &low, &size);
        pthread_attr_destroy(&attributes);
    }
    // Leave room for the deepest chain of frames one call level can add
    // (sanitizer builds use much larger frames).
#if defined(__SANITIZE_ADDRESS__)
    constexpr size_t kMargin = size_t(16) << 20;
#else
    constexpr size_t kMargin = size_t(1) << 20;
#endif
    m_stack_floor = static_cast<const char*>(low) + std::min(kMargin, size / 2);
}

void Interpreter::stack_overflow()
{
    throw RuntimeError("stack overflow: subroutine calls nested " + std::to_string(m_state.call_depth) +
                       " levels deep");
}

namespace {

// Copies a pending LastString on every way out of a run, errors included: the
// caller, an event route or a callback guard may read it.
class SettleOnExit {
public:
    explicit SettleOnExit(Interpreter& interpreter) : m_interpreter(interpreter) {}
    ~SettleOnExit()
    {
        try {
            m_interpreter.settle_pending_last_string();
        } catch (...) {
            // Out of memory while unwinding: LastString keeps its older value.
        }
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer does not clean stacks larger than 64 MiB after
        // an exception, so the frames unwound below this one leave stale poison
        // behind, which its own next check (as the unwinding goes on) would
        // report against itself. Clean the part of the stack it is about to use.
        if (std::uncaught_exceptions() > 0) {
            char probe;
            constexpr size_t kBelow = 256 * 1024;
            __asan_unpoison_memory_region(&probe - kBelow, kBelow);
        }
#endif
    }

private:
    Interpreter& m_interpreter;
};

}

void Interpreter::run()
{
    if (!m_stack_floor) [[unlikely]]
        find_stack_floor();
    SettleOnExit settle(*this);
    // The statements may change variables that a built-in function is reading.
    hold_argument_texts();
    check_stack();
    m_state.provision_frames();
    CodeStream& code = m_state.code;
    const DispatchTable& dispatch = m_opcode_dispatch;
    const DispatchTable& group = m_group_dispatch;
    // A statement runs only when its opcode is not the last byte of the code:
    // the opcode is read before the end test. Compiled statements are at least
    // two bytes long, so they pass that test by construction and are looked up
    // before the opcode is read.
    for (;;) {
        const size_t position = code.position();
        if (position + 1 >= code.size())
            return;
        m_statement_position = position;
        if (m_watched) [[unlikely]]
            watch_statement(position);
        if (m_options.compile) {
            if (const CompiledStatement* compiled = m_statements.find(code, position, m_compiled)) {
                const AfterCompiled after = run_compiled_statements(*compiled);
                if (after == AfterCompiled::Continue)
                    continue;
                if (after == AfterCompiled::EndRun)
                    return;
            }
        }
        // The tables' handlers may read LastString.
        if (m_last_string_store) [[unlikely]]
            settle_before_statement(code.data()[position]);
        // The statement group is dispatched here rather than through its own
        // handler: it holds most statements.
        const uint8_t opcode = code.read_u8();
        if (opcode == 0) {
            if (StatementHandler handler = group[code.read_u8()])
                if (handler(*this))
                    return;
        } else if (StatementHandler handler = dispatch[opcode]) {
            if (handler(*this))
                return;
        }
    }
}

Interpreter::AfterCompiled Interpreter::run_compiled_statements(const CompiledStatement& first)
{
    // Each compiled statement keeps links to the compiled statements that
    // follow it (at its end and at its jump target), found on first use, so a
    // run of compiled statements goes from one to the next without looking
    // positions up. A trace or a statement budget sees every statement: then
    // one statement runs per call.
    CodeStream& code = m_state.code;
    const CompiledStatement* statement = &first;
    for (;;) {
        m_statement_position = statement->position;
        const uint32_t next = run_compiled_statement(*statement);
        if (next >= kEndRun) [[unlikely]]
            return next == kEndRun ? AfterCompiled::EndRun : AfterCompiled::Handler;
        code.seek(next);
        if (m_watched) [[unlikely]]
            return AfterCompiled::Continue;
        const CompiledStatement*& link = next == statement->next ? statement->after_next : statement->after_target;
        if (!link) {
            link = m_statements.find(code, next, m_compiled);
            if (!link)
                return AfterCompiled::Continue;
        }
        statement = link;
    }
}

uint32_t Interpreter::run_compiled_statement(const CompiledStatement& statement)
{
    switch (statement.code) {
    case CompiledStatement::Next:
        return step_whole_loop(m_state) ? statement.target : statement.next;
    case CompiledStatement::AppendString:
        return append_string(statement) ? statement.next : kNotRun;
    case CompiledStatement::AppendElement:
        return append_element(statement);
    case CompiledStatement::AppendParameter:
        return append_parameter(statement) ? statement.next : kNotRun;
    case CompiledStatement::AssignStructureField: {
        // The structure stays where it is while the value is evaluated (the
        // store only grows); a call in the value may still resize its bytes.
        TStructs& structure = structure_at(m_state, statement.offset);
        const size_t position = field_position(structure, static_cast<int>(statement.target));
        const double value = run_compiled(*this, statement.expression.operations);
        m_state.last_number = value;
        store_at(structure.bytes, statement.kind, position, value);
        return statement.next;
    }
    case CompiledStatement::AssignParameter:
    case CompiledStatement::AssignParameterElement:
    case CompiledStatement::AssignParameterField:
        // Outside a call the handler reports the assignment.
        if (m_state.call_depth <= 0) [[unlikely]]
            return kNotRun;
        break;
    case CompiledStatement::IncrementGlobal32: {
        ByteStore& store = m_state.number_vars[statement.kind];
        if (statement.offset + 4 <= store.size()) [[likely]] {
            int32_t current;
            std::memcpy(&current, store.data() + statement.offset, 4);
            const int64_t value = current + statement.scalar[1].whole;
            m_state.last_number = static_cast<double>(value);
            if (value < INT32_MIN || value > INT32_MAX) [[unlikely]]
                raise_out_of_range(static_cast<double>(value));
            const int32_t stored = static_cast<int32_t>(value);
            std::memcpy(store.data() + statement.offset, &stored, 4);
            return statement.next;
        }
        [[fallthrough]]; // the store grows: the scalar runner's way
    }
    case CompiledStatement::AssignGlobalWhole: {
        const int64_t value = run_scalar_whole(m_state, statement.scalar);
        m_state.last_number = static_cast<double>(value);
        store_whole(m_state.number_vars[statement.kind], statement.kind, statement.offset, value);
        return statement.next;
    }
    case CompiledStatement::AssignGlobalReal: {
        const double value = run_scalar_real(m_state, statement.scalar);
        m_state.last_number = value;
        store_at(m_state.number_vars[statement.kind], statement.kind, statement.offset, value);
        return statement.next;
    }
    case CompiledStatement::AssignLocalWhole: {
        const int64_t value = run_scalar_whole(m_state, statement.scalar);
        m_state.last_number = static_cast<double>(value);
        store_whole(m_state.current_frame().numbers[statement.kind], statement.kind, statement.offset, value);
        return statement.next;
    }
    case CompiledStatement::AssignLocalReal: {
        const double value = run_scalar_real(m_state, statement.scalar);
        m_state.last_number = value;
        store_at(m_state.current_frame().numbers[statement.kind], statement.kind, statement.offset, value);
        return statement.next;
    }
    case CompiledStatement::CompareGlobal32: {
        const ScalarOperation& left = statement.scalar[0];
        const ScalarOperation& right = statement.scalar[1];
        const ByteStore& left_store = m_state.number_vars[left.kind];
        const ByteStore& right_store = m_state.number_vars[right.kind];
        const bool constant = right.code < ScalarOperation::EqualGlobal32;
        if (left.offset + 4 <= left_store.size() && (constant || right.offset + 4 <= right_store.size())) [[likely]] {
            int32_t a;
            std::memcpy(&a, left_store.data() + left.offset, 4);
            int64_t b = right.whole;
            if (!constant) {
                int32_t value;
                std::memcpy(&value, right_store.data() + right.offset, 4);
                b = value;
            }
            bool holds;
            switch (right.code) {
            case ScalarOperation::EqualConstant: case ScalarOperation::EqualGlobal32: holds = a == b; break;
            case ScalarOperation::NotEqualConstant: case ScalarOperation::NotEqualGlobal32: holds = a != b; break;
            case ScalarOperation::GreaterConstant: case ScalarOperation::GreaterGlobal32: holds = a > b; break;
            case ScalarOperation::LessConstant: case ScalarOperation::LessGlobal32: holds = a < b; break;
            case ScalarOperation::GreaterOrEqualConstant: case ScalarOperation::GreaterOrEqualGlobal32: holds = a >= b; break;
            default: holds = a <= b; break;
            }
            m_state.last_number = holds ? -1.0 : 0.0;
            return holds ? statement.next : statement.target;
        }
        [[fallthrough]]; // a variable beyond its store reads as 0: the scalar runner's way
    }
    case CompiledStatement::JumpIfZeroWhole: {
        const int64_t value = run_scalar_whole(m_state, statement.scalar);
        m_state.last_number = static_cast<double>(value);
        return value == 0 ? statement.target : statement.next;
    }
    case CompiledStatement::JumpIfZeroReal: {
        const double value = run_scalar_real(m_state, statement.scalar);
        m_state.last_number = value;
        return value == 0.0 ? statement.target : statement.next;
    }
    case CompiledStatement::AssignElementWhole: {
        const size_t position = term_place_position(m_state, statement.expression.operations);
        const int64_t value = run_scalar_whole(m_state, statement.scalar);
        m_state.last_number = static_cast<double>(value);
        store_element_whole(m_state, statement.kind, position, value);
        return statement.next;
    }
    case CompiledStatement::AssignElementReal: {
        const size_t position = term_place_position(m_state, statement.expression.operations);
        const double value = run_scalar_real(m_state, statement.scalar);
        m_state.last_number = value;
        store_numeric_element(m_state, statement.kind, position, value);
        return statement.next;
    }
    case CompiledStatement::CallSubroutine:
        call_body(statement);
        return statement.next;
    case CompiledStatement::EndBody:
        // Outside a call the handler reports it.
        if (m_state.call_depth <= 0 || m_state.return_stack.empty()) [[unlikely]]
            return kNotRun;
        --m_state.call_depth;
        m_state.return_stack.pop_back();
        return kEndRun;
    default:
        break;
    }
    const CompiledExpression& expression = statement.expression;
    const double value = run_compiled(*this, expression.operations);
    m_state.last_number = value;
    switch (statement.code) {
    case CompiledStatement::AssignGlobal:
        store_at(m_state.number_vars[statement.kind], statement.kind, statement.offset, value);
        break;
    case CompiledStatement::AssignLocal:
        store_at(m_state.current_frame().numbers[statement.kind], statement.kind, statement.offset, value);
        break;
    case CompiledStatement::SetResult:
        m_state.last_kind = Number;
        m_state.saved_number = value;
        break;
    case CompiledStatement::JumpIfZero:
        return value == 0.0 ? statement.target : statement.next;
    case CompiledStatement::AssignParameter:
        store_parameter(m_state, statement.kind, statement.offset, value);
        break;
    default: // AssignElement, AssignParameterElement, AssignField, AssignParameterField: stored by the last operation
        break;
    }
    return statement.next;
}

void Interpreter::call_body(const CompiledStatement& statement)
{
    // As the call handler: the arguments are written, the resume position goes
    // on the return stack, the level is entered and the body runs in a run of
    // its own. A pending LastString stays pending: the body's statements
    // settle it before anything reads it, and so does the end of the run.
    if (statement.expression.count != 0)
        run_compiled(*this, statement.expression.operations);
    call_compiled_body(statement.target, statement.next);
}

void Interpreter::call_compiled_body(uint32_t start, uint32_t resume)
{
    m_state.return_stack.push_back(resume);
    m_state.enter_call_level();
    m_state.code.seek(start);
    run();
    m_state.code.seek(resume);
}

namespace {

// The store of a scope's string variables, or null where reading one would be
// a run-time error (which the general path then reports).
std::vector<std::string>* string_store(RuntimeState& state, bool local)
{
    if (!local)
        return &state.string_vars;
    if (state.call_depth <= 0 || static_cast<size_t>(state.call_depth) > state.frames.size())
        return nullptr;
    return &state.frames[static_cast<size_t>(state.call_depth) - 1]->strings;
}

const std::string* string_variable(RuntimeState& state, bool local, uint32_t index)
{
    const std::vector<std::string>* store = string_store(state, local);
    return store && index < store->size() ? &(*store)[index] : nullptr;
}

}

bool Interpreter::append_string(const CompiledStatement& statement)
{
    std::vector<std::string>* store = string_store(m_state, statement.kind == 1);
    if (!store || statement.offset >= store->size()) [[unlikely]]
        return false;
    return append_to(*store, statement.offset, statement);
}

bool Interpreter::append_to(std::vector<std::string>& store, size_t index, const CompiledStatement& statement)
{
    // First what can fail, in the pieces' order: a variable the general path
    // would report (it then runs the statement), and the numbers, whose errors
    // leave the string as it was.
    const std::string* texts[CompiledStatement::kMostPieces];
    double numbers[CompiledStatement::kMostPieces];
    for (int i = 0; i < statement.piece_count; ++i) {
        const CompiledStatement::AppendPiece& piece = statement.pieces[i];
        switch (piece.kind) {
        case CompiledStatement::PieceLiteral:
            break;
        case CompiledStatement::PieceGlobal:
        case CompiledStatement::PieceLocal:
            texts[i] = string_variable(m_state, piece.kind == CompiledStatement::PieceLocal, piece.at);
            if (!texts[i]) [[unlikely]]
                return false;
            break;
        case CompiledStatement::PieceParameter: {
            if (m_state.call_depth <= 0) [[unlikely]]
                return false;
            const size_t slot = static_cast<size_t>(m_state.call_depth - 1) * kArgumentSlots + piece.at;
            texts[i] = slot < m_state.param_strings.size() ? &m_state.param_strings[slot] : nullptr;
            break;
        }
        case CompiledStatement::PieceNumber:
            numbers[i] = run_compiled(*this, piece.number);
            m_state.last_number = numbers[i];
            break;
        }
    }
    std::string& target = store[index];
    for (int i = 0; i < statement.piece_count; ++i) {
        const CompiledStatement::AppendPiece& piece = statement.pieces[i];
        switch (piece.kind) {
        case CompiledStatement::PieceLiteral:
            target.append(reinterpret_cast<const char*>(m_state.code.data()) + piece.at, piece.length);
            break;
        case CompiledStatement::PieceNumber:
            target += format_general(numbers[i], 9, m_state.decimal_separator);
            break;
        default:
            if (texts[i])
                target.append(*texts[i]); // also right when the only piece is the target
            break;
        }
    }
    // LastString holds the new value too; it is copied there only when
    // something can read it (see settle_last_string), so that appending stays
    // proportional to the piece.
    m_last_string_store = &store;
    m_last_string_index = index;
    return true;
}

uint32_t Interpreter::append_element(const CompiledStatement& statement)
{
    // The element is found as the handler finds it (errors included); the
    // subscripts of its read in the expression are the same and are skipped.
    m_state.code.seek(statement.operand_at);
    const size_t position = element_position(*this, KindString, static_cast<int>(statement.offset));
    std::vector<std::string>& store = m_state.string_array_store;
    if (position >= store.size() || !append_to(store, position, statement)) [[unlikely]] {
        m_state.code.seek(statement.position);
        return kNotRun; // the handler reports the read beyond the store
    }
    return statement.next;
}

bool Interpreter::append_parameter(const CompiledStatement& statement)
{
    if (m_state.call_depth <= 0) [[unlikely]]
        return false; // the handler reports the assignment outside a call
    const size_t slot = static_cast<size_t>(m_state.call_depth - 1) * kArgumentSlots + statement.offset;
    m_state.ensure_argument_slot(slot);
    return append_to(m_state.param_strings, slot, statement);
}

void Interpreter::settle_before_statement(uint8_t opcode)
{
    // The assignments to variables and elements settle it themselves, only
    // when they store a string: a string built by appending in a loop is
    // not copied by the other assignments of the loop.
    if (opcode != 1 && opcode != 42 && opcode != 3)
        settle_last_string();
}

void Interpreter::settle_last_string()
{
    const std::vector<std::string>& store = *m_last_string_store;
    m_last_string_store = nullptr;
    if (m_last_string_index < store.size())
        m_state.last_string = store[m_last_string_index];
}

void Interpreter::watch_statement(size_t position)
{
    if (m_options.statement_budget && ++m_statements_run > m_options.statement_budget)
        throw RuntimeError("statement budget of " + std::to_string(m_options.statement_budget) + " exhausted");
    if (m_options.trace) {
        std::string text = m_options.trace(m_state.code, position);
        std::fprintf(stderr, "[%06zu] %s\n", position, text.c_str());
    }
}

}
