#include "exec/interpreter.hpp"

#include "eval/scalar_steps.hpp"
#include "eval/subscript_terms.hpp"
#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "exec/element_statements.hpp"
#include "exec/linear_statements.hpp"
#include "exec/own_stack.hpp"
#include "exec/statement_handlers.hpp"
#include "exec/statement_table.hpp"
#include "exec/structures.hpp"
#include "values/number_format.hpp"
#include "values/numeric.hpp"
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

void EvalStacks::overflow(const char* what)
{
    throw RuntimeError(std::string("expression too complex: more than 8 pending ") + what);
}

Interpreter::Interpreter(RuntimeState& state, InterpreterOptions options)
    : m_state(state), m_options(std::move(options)),
      m_watched(static_cast<bool>(m_options.trace) || m_options.statement_budget != 0)
{
    m_statements.attach_globals(m_state.number_vars.data());
}

void Interpreter::find_stack_floor()
{
    // The stack the command line switched to is known without asking the
    // thread library (which, for the first thread, reads the process's
    // memory map and reports the stack it started on).
    const StackRange own = own_stack();
    char probe;
    void* low = nullptr;
    size_t size = 0;
    if (own.low && &probe >= own.low && &probe < own.low + own.size) {
        low = const_cast<char*>(own.low);
        size = own.size;
    }
    pthread_attr_t attributes;
    if (!low && pthread_getattr_np(pthread_self(), &attributes) == 0) {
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

// compare_whole without its switch, for CompareGlobal32: the outcomes (less,
// equal, greater) for which each comparison holds, in the order of the codes.
BASALT_HOT_INLINE bool global32_comparison_holds(ScalarOperation::Code code, int64_t a, int64_t b)
{
    static constexpr uint8_t kHolds[] = {0b010, 0b101, 0b100, 0b001, 0b110, 0b011};
    static_assert(ScalarOperation::LessConstant == ScalarOperation::EqualConstant + 3 &&
                  ScalarOperation::LessOrEqualConstant == ScalarOperation::EqualConstant + 5 &&
                  ScalarOperation::LessGlobal32 == ScalarOperation::EqualGlobal32 + 3 &&
                  ScalarOperation::LessOrEqualGlobal32 == ScalarOperation::EqualGlobal32 + 5);
    const int comparison = code < ScalarOperation::EqualGlobal32 ? code - ScalarOperation::EqualConstant
                                                                 : code - ScalarOperation::EqualGlobal32;
    const int outcome = 1 << ((a > b) - (a < b) + 1);
    return (kHolds[comparison] & outcome) != 0;
}

// w * c + v for MultiplyAddGlobalDouble: the linear program's three
// operations, each as the linear runner does it. Always inlined in optimised
// builds; elsewhere a call, so that the chain's frame does not grow. Sized:
// w and v lie inside their stores.
template <bool Sized>
BASALT_HOT_INLINE double multiply_add_global_double(const RuntimeState& state, const LinearOperation* operations)
{
    const ByteStore& doubles = state.number_vars[KindDouble];
    double w = 0;
    if constexpr (Sized) {
        w = operations[0].code == LinearOperation::PushGlobal32
                ? sized_global(state, operations[0].kind, operations[0].offset)
                : sized_global<double>(state, KindDouble, operations[0].offset);
    } else if (operations[0].code == LinearOperation::PushGlobal32) {
        const ByteStore& store = state.number_vars[operations[0].kind];
        if (operations[0].offset + 4 <= store.size()) [[likely]] {
            int32_t loaded;
            std::memcpy(&loaded, store.data() + operations[0].offset, 4);
            w = loaded;
        }
    } else if (operations[0].offset + 8 <= doubles.size()) [[likely]] {
        std::memcpy(&w, doubles.data() + operations[0].offset, 8);
    }
    const double c = operations[1].value;
    const double product = w * c;
    if (!std::isfinite(product)) [[unlikely]]
        raise_float_fault(w, c, product, "multiplication");
    double v = 0;
    if (Sized)
        v = sized_global<double>(state, KindDouble, operations[2].offset);
    else if (operations[2].offset + 8 <= doubles.size()) [[likely]]
        std::memcpy(&v, doubles.data() + operations[2].offset, 8);
    const double sum = product + v;
    if (!std::isfinite(sum)) [[unlikely]]
        raise_float_fault(product, v, sum, "addition");
    return sum;
}

}

#if defined(__SANITIZE_ADDRESS__)
void Interpreter::clean_unwound_stack()
{
    // The address sanitizer does not clean stacks larger than 64 MiB after
    // an exception, so the frames unwound below this one leave stale poison
    // behind, which its own next check (as the unwinding goes on) would
    // report against itself. Clean the part of the stack it is about to use.
    if (std::uncaught_exceptions() > 0) {
        const char* here = static_cast<const char*>(__builtin_frame_address(0));
        constexpr size_t kBelow = 256 * 1024;
        __asan_unpoison_memory_region(here - kBelow, kBelow);
    }
}
#endif

void Interpreter::run()
{
    if (!m_stack_floor) [[unlikely]]
        find_stack_floor();
    SettleOnExit settle(*this);
    enter_level();
    run_statements();
}

void Interpreter::run_after_first(AfterCompiled after)
{
    if (after == AfterCompiled::Handler && run_handler())
        return;
    run_statements();
}

bool Interpreter::run_handler()
{
    CodeStream& code = m_state.code;
    // The tables' handlers may read LastString.
    if (m_last_string_store) [[unlikely]]
        settle_before_statement(code.data()[code.position()]);
    // The statement group is dispatched here rather than through its own
    // handler: it holds most statements.
    const uint8_t opcode = code.read_u8();
    if (opcode == 0) {
        if (StatementHandler handler = group_dispatch()[code.read_u8()])
            return handler(*this);
    } else if (StatementHandler handler = opcode_dispatch()[opcode]) {
        return handler(*this);
    }
    return false;
}

void Interpreter::run_statements()
{
    CodeStream& code = m_state.code;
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
        if (run_handler())
            return;
    }
}

const CompiledStatement* Interpreter::link(const CompiledStatement*& slot, uint32_t position)
{
    // Under a trace or a statement budget nothing is linked, so that the
    // statement loop sees every statement.
    if (m_watched)
        return nullptr;
    slot = m_statements.find(m_state.code, position, m_compiled);
    return slot;
}

namespace {

// Outside a call the tables' handler reports an assignment to a parameter's
// element; inside one the parameter is almost always among the running
// level's slots, which then decides it with no look at the depth.
[[gnu::always_inline]] inline bool outside_call(const RuntimeState& state, uint32_t parameter)
{
    return parameter >= state.level_slots() && state.call_depth <= 0;
}

}

Interpreter::AfterCompiled Interpreter::run_compiled_statements(const CompiledStatement& first)
{
    // The chain of compiled statements: each form has its own handler below,
    // and each handler goes on straight into the handler of the compiled
    // statement that follows (linked on first use at its end and at its jump
    // target), without going back to the statement loop. The code position
    // is left behind meanwhile and set only when the chain ends; the
    // statement's position is kept for the errors.
    static constexpr void* kHandlers[] = {
#define BASALT_COMPILED_STATEMENT_LABEL(name) &&handle_##name,
        BASALT_COMPILED_STATEMENTS(BASALT_COMPILED_STATEMENT_LABEL)
#undef BASALT_COMPILED_STATEMENT_LABEL
    };
    RuntimeState& state = m_state;
    const CompiledStatement* statement = &first;
    const CompiledStatement* following;
    double value;

#define RUN_STATEMENT()                                                                                                \
    do {                                                                                                               \
        m_statement_position = statement->position;                                                                    \
        goto* statement->handler;                                                                                      \
    } while (0)
    // Goes on at the statement's end or at its jump target.
#define GO_ON(link_slot, at)                                                                                           \
    do {                                                                                                               \
        following = statement->link_slot;                                                                              \
        if (!following) [[unlikely]] {                                                                                 \
            following = link(statement->link_slot, statement->at);                                                     \
            if (!following) {                                                                                          \
                state.code.seek(statement->at);                                                                        \
                return AfterCompiled::Continue;                                                                        \
            }                                                                                                          \
            following->handler = kHandlers[following->code];                                                          \
        }                                                                                                              \
        statement = following;                                                                                         \
        RUN_STATEMENT();                                                                                               \
    } while (0)
#define GO_NEXT() GO_ON(after_next, next)
#define GO_TARGET() GO_ON(after_target, target)
    // The tables' handler runs the statement after all.
#define NOT_RUN()                                                                                                      \
    do {                                                                                                               \
        state.code.seek(statement->position);                                                                          \
        return AfterCompiled::Handler;                                                                                 \
    } while (0)

    first.handler = kHandlers[first.code];
    RUN_STATEMENT();

handle_Next:
    if (step_whole_loop(state))
        GO_TARGET();
    GO_NEXT();
handle_AppendString:
    if (!append_string(*statement)) [[unlikely]]
        NOT_RUN();
    GO_NEXT();
handle_AppendElement:
    if (!append_element(*statement)) [[unlikely]]
        NOT_RUN();
    GO_NEXT();
handle_AppendParameter:
    if (!append_parameter(*statement)) [[unlikely]]
        NOT_RUN();
    GO_NEXT();
handle_AssignStructureField: {
    // The structure stays where it is while the value is evaluated (the
    // store only grows); a call in the value may still resize its bytes.
    TStructs& structure = structure_at(state, statement->offset);
    const size_t position = field_position(structure, static_cast<int>(statement->target));
    value = run_compiled(*this, statement->expression.operations);
    state.last_number = value;
    store_at(structure.bytes, statement->kind, position, value);
    GO_NEXT();
}
handle_AssignStructureFieldWhole:
    assign_field_whole(*statement);
    GO_NEXT();
handle_AssignStructureFieldReal:
    assign_field_real(*statement);
    GO_NEXT();
handle_IncrementField32:
    increment_field(*statement);
    GO_NEXT();
handle_AssignParameter:
    // Outside a call the handler reports the assignment.
    if (state.call_depth <= 0) [[unlikely]]
        NOT_RUN();
    value = run_compiled(*this, statement->expression.operations);
    state.last_number = value;
    store_parameter(state, statement->kind, statement->offset, value);
    GO_NEXT();
handle_AssignParameterElement:
handle_AssignParameterField:
    if (state.call_depth <= 0) [[unlikely]]
        NOT_RUN();
handle_AssignElement:
handle_AssignField:
    // The last operation stores.
    state.last_number = run_compiled(*this, statement->expression.operations);
    GO_NEXT();
handle_IncrementGlobal32: {
    ByteStore& store = state.number_vars[statement->kind];
    if (statement->offset + 4 <= store.size()) [[likely]] {
        int32_t current;
        std::memcpy(&current, store.data() + statement->offset, 4);
        const int64_t sum = current + statement->scalar[1].whole;
        state.last_number = static_cast<double>(sum);
        if (sum < INT32_MIN || sum > INT32_MAX) [[unlikely]]
            raise_out_of_range(static_cast<double>(sum));
        const int32_t stored = static_cast<int32_t>(sum);
        std::memcpy(store.data() + statement->offset, &stored, 4);
        GO_NEXT();
    }
    goto handle_AssignGlobalWhole; // the store grows: the scalar runner's way
}
handle_IncrementGlobal32Sized: {
    const int64_t sum = int64_t{sized_global(state, statement->kind, statement->offset)} + statement->scalar[1].whole;
    state.last_number = static_cast<double>(sum);
    put_sized_global(state, statement->kind, statement->offset, round_whole(sum));
    GO_NEXT();
}
handle_AssignGlobal32LinearSized: {
    const int64_t whole = run_linear_whole(state, statement->linear);
    state.last_number = static_cast<double>(whole);
    put_sized_global(state, statement->kind, statement->offset, round_whole(whole));
    GO_NEXT();
}
handle_ModMultiplyAddGlobal32: {
    const int32_t whole = mod_multiply_add(state, statement->linear);
    state.last_number = whole;
    put_sized_global(state, statement->kind, statement->offset, whole);
    GO_NEXT();
}
handle_DivideAndGlobal32: {
    const int32_t whole = divide_and(state, statement->linear);
    state.last_number = whole;
    put_sized_global(state, statement->kind, statement->offset, whole);
    GO_NEXT();
}
handle_AssignGlobalDoubleLinearSized:
    value = run_linear_real(state, statement->linear);
    state.last_number = value;
    put_sized_global(state, KindDouble, statement->offset, value);
    GO_NEXT();
handle_AssignGlobalWhole: {
    const int64_t whole = run_scalar_whole(state, statement->scalar);
    state.last_number = static_cast<double>(whole);
    store_whole(state.number_vars[statement->kind], statement->kind, statement->offset, whole);
    GO_NEXT();
}
handle_AssignGlobal32: {
    const int64_t whole = run_scalar_whole(state, statement->scalar);
    state.last_number = static_cast<double>(whole);
    if (whole < INT32_MIN || whole > INT32_MAX) [[unlikely]]
        raise_out_of_range(static_cast<double>(whole));
    put(state.number_vars[statement->kind], statement->offset, static_cast<int32_t>(whole));
    GO_NEXT();
}
handle_AssignLocal32: {
    if (state.call_depth <= 0) [[unlikely]]
        NOT_RUN(); // the handler reports the local outside a call
    const int64_t whole = run_scalar_whole(state, statement->scalar);
    state.last_number = static_cast<double>(whole);
    if (whole < INT32_MIN || whole > INT32_MAX) [[unlikely]]
        raise_out_of_range(static_cast<double>(whole));
    put(state.current_frame().numbers[statement->kind], statement->offset, static_cast<int32_t>(whole));
    GO_NEXT();
}
handle_AssignGlobalDouble:
    value = run_scalar_real(state, statement->scalar);
    state.last_number = value;
    put(state.number_vars[KindDouble], statement->offset, value);
    GO_NEXT();
handle_AssignLocalDouble:
    if (state.call_depth <= 0) [[unlikely]]
        NOT_RUN();
    value = run_scalar_real(state, statement->scalar);
    state.last_number = value;
    put(state.current_frame().numbers[KindDouble], statement->offset, value);
    GO_NEXT();
handle_AssignGlobal32Linear: {
    const int64_t whole = run_linear_whole(state, statement->linear);
    state.last_number = static_cast<double>(whole);
    if (whole < INT32_MIN || whole > INT32_MAX) [[unlikely]]
        raise_out_of_range(static_cast<double>(whole));
    put(state.number_vars[statement->kind], statement->offset, static_cast<int32_t>(whole));
    GO_NEXT();
}
handle_AssignLocal32Linear: {
    if (state.call_depth <= 0) [[unlikely]]
        NOT_RUN(); // the handler reports the local outside a call
    const int64_t whole = run_linear_whole(state, statement->linear);
    state.last_number = static_cast<double>(whole);
    if (whole < INT32_MIN || whole > INT32_MAX) [[unlikely]]
        raise_out_of_range(static_cast<double>(whole));
    put(state.current_frame().numbers[statement->kind], statement->offset, static_cast<int32_t>(whole));
    GO_NEXT();
}
handle_AssignGlobalDoubleLinear:
    value = run_linear_real(state, statement->linear);
    state.last_number = value;
    put(state.number_vars[KindDouble], statement->offset, value);
    GO_NEXT();
handle_AssignLocalDoubleLinear:
    if (state.call_depth <= 0) [[unlikely]]
        NOT_RUN();
    value = run_linear_real(state, statement->linear);
    state.last_number = value;
    put(state.current_frame().numbers[KindDouble], statement->offset, value);
    GO_NEXT();
handle_JumpIfZeroWholeLinear: {
    const int64_t whole = run_linear_whole(state, statement->linear);
    state.last_number = static_cast<double>(whole);
    if (whole == 0)
        GO_TARGET();
    GO_NEXT();
}
handle_JumpIfZeroRealLinear:
    value = run_linear_real(state, statement->linear);
    state.last_number = value;
    if (value == 0.0)
        GO_TARGET();
    GO_NEXT();
handle_MultiplyAddGlobalDouble:
    value = multiply_add_global_double<false>(state, statement->linear);
    state.last_number = value;
    put(state.number_vars[KindDouble], statement->offset, value);
    GO_NEXT();
handle_MultiplyAddGlobalDoubleSized:
    value = multiply_add_global_double<true>(state, statement->linear);
    state.last_number = value;
    put_sized_global(state, KindDouble, statement->offset, value);
    GO_NEXT();
handle_AssignGlobalReal:
    value = run_scalar_real(state, statement->scalar);
    state.last_number = value;
    store_at(state.number_vars[statement->kind], statement->kind, statement->offset, value);
    GO_NEXT();
handle_AssignLocalWhole: {
    if (state.call_depth <= 0) [[unlikely]]
        NOT_RUN(); // the handler reports the local outside a call
    const int64_t whole = run_scalar_whole(state, statement->scalar);
    state.last_number = static_cast<double>(whole);
    store_whole(state.current_frame().numbers[statement->kind], statement->kind, statement->offset, whole);
    GO_NEXT();
}
handle_AssignLocalReal:
    if (state.call_depth <= 0) [[unlikely]]
        NOT_RUN();
    value = run_scalar_real(state, statement->scalar);
    state.last_number = value;
    store_at(state.current_frame().numbers[statement->kind], statement->kind, statement->offset, value);
    GO_NEXT();
handle_CompareGlobal32: {
    const ScalarOperation& left = statement->scalar[0];
    const ScalarOperation& right = statement->scalar[1];
    const ByteStore& left_store = state.number_vars[left.kind];
    const ByteStore& right_store = state.number_vars[right.kind];
    const bool constant = right.code < ScalarOperation::EqualGlobal32;
    if (left.offset + 4 <= left_store.size() && (constant || right.offset + 4 <= right_store.size())) [[likely]] {
        int32_t a;
        std::memcpy(&a, left_store.data() + left.offset, 4);
        int64_t b = right.whole;
        if (!constant) {
            int32_t loaded;
            std::memcpy(&loaded, right_store.data() + right.offset, 4);
            b = loaded;
        }
        const bool holds = global32_comparison_holds(right.code, a, b);
        state.last_number = holds ? -1.0 : 0.0;
        if (holds)
            GO_NEXT();
        GO_TARGET();
    }
    goto handle_JumpIfZeroWhole; // a variable beyond its store reads as 0: the scalar runner's way
}
handle_CompareGlobal32Sized: {
    const ScalarOperation& left = statement->scalar[0];
    const ScalarOperation& right = statement->scalar[1];
    const int64_t b = right.code < ScalarOperation::EqualGlobal32 ? right.whole : sized_global(state, right.kind, right.offset);
    const bool holds = global32_comparison_holds(right.code, sized_global(state, left.kind, left.offset), b);
    state.last_number = holds ? -1.0 : 0.0;
    if (holds)
        GO_NEXT();
    GO_TARGET();
}
handle_JumpIfZeroWhole: {
    const int64_t whole = run_scalar_whole(state, statement->scalar);
    state.last_number = static_cast<double>(whole);
    if (whole == 0)
        GO_TARGET();
    GO_NEXT();
}
handle_JumpIfZeroReal:
    value = run_scalar_real(state, statement->scalar);
    state.last_number = value;
    if (value == 0.0)
        GO_TARGET();
    GO_NEXT();
handle_JumpIfStrings:
    value = compare_strings_value(state, statement->expression.operations[0]);
    state.last_number = value;
    if (value == 0.0)
        GO_TARGET();
    GO_NEXT();
handle_JumpIfLength: {
    const CompiledOperation* operations = statement->expression.operations;
    value = string_length_value(*this, operations[0]);
    const double constant = operations[1].value;
    bool holds;
    switch (operations[1].code) {
    case CompiledOperation::EqualConstant: holds = value == constant; break;
    case CompiledOperation::NotEqualConstant: holds = value != constant; break;
    case CompiledOperation::GreaterConstant: holds = value > constant; break;
    case CompiledOperation::LessConstant: holds = value < constant; break;
    case CompiledOperation::GreaterOrEqualConstant: holds = value >= constant; break;
    default: holds = value <= constant; break;
    }
    state.last_number = holds ? -1.0 : 0.0;
    if (!holds)
        GO_TARGET();
    GO_NEXT();
}
handle_JumpIfZero:
    value = run_compiled(*this, statement->expression.operations);
    state.last_number = value;
    if (value == 0.0)
        GO_TARGET();
    GO_NEXT();
handle_AssignGlobal:
    value = run_compiled(*this, statement->expression.operations);
    state.last_number = value;
    store_at(state.number_vars[statement->kind], statement->kind, statement->offset, value);
    GO_NEXT();
handle_AssignLocal:
    if (state.call_depth <= 0) [[unlikely]]
        NOT_RUN();
    value = run_compiled(*this, statement->expression.operations);
    state.last_number = value;
    store_at(state.current_frame().numbers[statement->kind], statement->kind, statement->offset, value);
    GO_NEXT();
handle_SetResult:
    value = run_compiled(*this, statement->expression.operations);
    goto set_result;
handle_SetResultWhole:
    value = static_cast<double>(run_scalar_whole(state, statement->scalar));
    goto set_result;
handle_SetResultReal:
    value = run_scalar_real(state, statement->scalar);
    goto set_result;
handle_ResultParameter32:
    value = round32(parameter_slot(state, statement->scalar[0].offset));
    goto set_result;
handle_SetResultCalls: {
    // As the expression runner runs them: each call's arguments, the call,
    // then the operator on the two results.
    double results[2];
    for (int i = 0; i < 2; ++i) {
        const CompiledOperation* argument = statement->call_arguments[i];
        while (argument->code == CompiledOperation::StoreParameterSum) {
            store_parameter_sum(state, *argument);
            ++argument;
        }
        if (argument->code != CompiledOperation::End)
            run_argument_writes(*this, argument);
        results[i] = call_function_linked(*statement->calls[i], statement->called_first[i]);
    }
    const double a = results[0];
    const double b = results[1];
    switch (statement->kind) {
    case CompiledOperation::Add: value = checked(a + b, a, b, "addition"); break;
    case CompiledOperation::Subtract: value = checked(a - b, a, b, "subtraction"); break;
    case CompiledOperation::Multiply: value = checked(a * b, a, b, "multiplication"); break;
    default: value = checked(a / b, a, b, "division"); break;
    }
}
set_result:
    state.last_number = value;
    state.last_kind = Number;
    state.saved_number = value;
    if (!statement->ends_body)
        GO_NEXT();
    // The end of the body that follows, run here as its own compiled
    // statement runs it (a trace or a statement budget sees it on its own;
    // outside a call the handler reports it). A fault of the caller after the
    // call is placed at the last statement run: the end of the body.
    if (m_watched || state.call_depth <= 0 || state.return_stack.empty()) [[unlikely]]
        GO_NEXT();
    m_statement_position = statement->next;
    state.leave_call_level();
    state.return_stack.pop_back();
    return AfterCompiled::EndRun;
handle_AssignParameterElementWhole:
handle_AssignParameterElementReal: {
    if (outside_call(state, statement->expression.operations[0].offset)) [[unlikely]]
        NOT_RUN();
    const CompiledOperation& place = statement->expression.operations[0];
    const size_t position = parameter_place_position(state, place);
    value = statement->code == CompiledStatement::AssignParameterElementWhole
                ? static_cast<double>(run_scalar_whole(state, statement->scalar))
                : run_scalar_real(state, statement->scalar);
    store_element_value(state, place.kind, position, value);
    GO_NEXT();
}
handle_AssignParameterElement32: {
    if (outside_call(state, statement->expression.operations[0].offset)) [[unlikely]]
        NOT_RUN();
    const size_t position = parameter_place_position<4>(state, statement->expression.operations[0]);
    const int64_t whole = run_scalar_whole(state, statement->scalar);
    store_parameter_element32(state, statement->kind, position, whole);
    GO_NEXT();
}
handle_UpdateParameterElement32: {
    if (outside_call(state, statement->expression.operations[0].offset)) [[unlikely]]
        NOT_RUN();
    // The place, then its value as the value's first operand reads it.
    const size_t position = parameter_place_position<4>(state, statement->expression.operations[0]);
    const ByteStore& store = state.array_data[statement->kind];
    if (position + 4 > store.size()) [[unlikely]]
        raise_beyond_store("array", position, store.size());
    int32_t current;
    std::memcpy(&current, store.data() + position, 4);
    const int64_t whole = run_scalar_whole_steps(state, statement->scalar + 1, current);
    store_parameter_element32(state, statement->kind, position, whole);
    GO_NEXT();
}
handle_AssignParameterElementDouble: {
    if (outside_call(state, statement->expression.operations[0].offset)) [[unlikely]]
        NOT_RUN();
    const size_t position = parameter_place_position<8>(state, statement->expression.operations[0]);
    value = run_scalar_real(state, statement->scalar);
    store_parameter_element_double(state, position, value);
    GO_NEXT();
}
handle_UpdateParameterElementDouble: {
    if (outside_call(state, statement->expression.operations[0].offset)) [[unlikely]]
        NOT_RUN();
    const size_t position = parameter_place_position<8>(state, statement->expression.operations[0]);
    const ByteStore& store = state.array_data[KindDouble];
    if (position + 8 > store.size()) [[unlikely]]
        raise_beyond_store("array", position, store.size());
    double current;
    std::memcpy(&current, store.data() + position, 8);
    value = run_scalar_real_after(state, statement->scalar + 1, current);
    store_parameter_element_double(state, position, value);
    GO_NEXT();
}
handle_CompareParameter32: {
    // The comparison was decided when the statement compiled: kind holds the
    // outcomes (less, equal, greater as bits 0, 1, 2) for which it holds.
    const int64_t parameter = round32(parameter_slot(state, statement->scalar[0].offset));
    const int64_t constant = statement->scalar[1].whole;
    const bool holds = (statement->kind >> ((parameter > constant) - (parameter < constant) + 1)) & 1;
    state.last_number = holds ? -1.0 : 0.0;
    if (holds)
        GO_NEXT();
    GO_TARGET();
}
handle_AssignElementWhole: {
    const size_t position = term_place_position(state, statement->expression.operations);
    const int64_t whole = run_scalar_whole(state, statement->scalar);
    state.last_number = static_cast<double>(whole);
    store_element_whole(state, statement->kind, position, whole);
    GO_NEXT();
}
handle_AssignElementReal: {
    const size_t position = term_place_position(state, statement->expression.operations);
    value = run_scalar_real(state, statement->scalar);
    state.last_number = value;
    store_numeric_element(state, statement->kind, position, value);
    GO_NEXT();
}
handle_AssignElement32: {
    const size_t position = term_place_position<4>(state, statement->expression.operations);
    const int64_t whole = run_scalar_whole(state, statement->scalar);
    state.last_number = static_cast<double>(whole);
    store_element_32(state, statement->kind, position, whole);
    GO_NEXT();
}
handle_AssignElementDouble: {
    const size_t position = term_place_position<8>(state, statement->expression.operations);
    value = run_scalar_real(state, statement->scalar);
    state.last_number = value;
    store_element_double(state, position, value);
    GO_NEXT();
}
handle_AssignElement32Linear: {
    const size_t position = term_place_position<4>(state, statement->expression.operations);
    const int64_t whole = run_linear_whole(state, statement->linear);
    state.last_number = static_cast<double>(whole);
    store_element_32(state, statement->kind, position, whole);
    GO_NEXT();
}
handle_AssignElementDoubleLinear: {
    const size_t position = term_place_position<8>(state, statement->expression.operations);
    value = run_linear_real(state, statement->linear);
    state.last_number = value;
    store_element_double(state, position, value);
    GO_NEXT();
}
handle_AccumulateElement:
    value = accumulated_sum(state, statement->scalar[4], sized_element_value(state, statement->scalar));
    state.last_number = value;
    put(state.number_vars[KindDouble], statement->offset, value);
    GO_NEXT();
handle_AccumulateProduct: {
    const double left = sized_element_value(state, statement->scalar);
    const double right = sized_element_value(state, statement->scalar + 2);
    value = accumulated_sum(state, statement->scalar[4], checked(left * right, left, right, "multiplication"));
    state.last_number = value;
    put(state.number_vars[KindDouble], statement->offset, value);
    GO_NEXT();
}
handle_Jump:
    GO_TARGET();
handle_CallSubroutine:
    call_body(*statement);
    GO_NEXT();
handle_EndBody:
    // Outside a call the handler reports it.
    if (state.call_depth <= 0 || state.return_stack.empty()) [[unlikely]]
        NOT_RUN();
    state.leave_call_level();
    state.return_stack.pop_back();
    return AfterCompiled::EndRun;

#undef RUN_STATEMENT
#undef GO_ON
#undef GO_NEXT
#undef GO_TARGET
#undef NOT_RUN
}

void Interpreter::assign_field_whole(const CompiledStatement& statement)
{
    // A scalar value declares nothing: the structure's bytes stay put.
    TStructs& structure = structure_at(m_state, statement.offset);
    const size_t position = field_position(structure, static_cast<int>(statement.target));
    const int64_t whole = run_scalar_whole(m_state, statement.scalar);
    m_state.last_number = static_cast<double>(whole);
    store_whole(structure.bytes, statement.kind, position, whole);
}

void Interpreter::assign_field_real(const CompiledStatement& statement)
{
    TStructs& structure = structure_at(m_state, statement.offset);
    const size_t position = field_position(structure, static_cast<int>(statement.target));
    const double value = run_scalar_real(m_state, statement.scalar);
    m_state.last_number = value;
    store_at(structure.bytes, statement.kind, position, value);
}

void Interpreter::increment_field(const CompiledStatement& statement)
{
    // The place, then the field's value with the read's checks, then the sum
    // stored with the range check of the store.
    TStructs& structure = structure_at(m_state, statement.offset);
    const int field = static_cast<int>(statement.target);
    const size_t position = field_position(structure, field);
    if (position + 4 > structure.bytes.size()) [[unlikely]]
        raise_field_beyond_end(field);
    int32_t current;
    std::memcpy(&current, structure.bytes.data() + position, 4);
    const int64_t sum = current + statement.scalar[1].whole;
    m_state.last_number = static_cast<double>(sum);
    if (sum < INT32_MIN || sum > INT32_MAX) [[unlikely]]
        raise_out_of_range(static_cast<double>(sum));
    const int32_t stored = static_cast<int32_t>(sum);
    std::memcpy(structure.bytes.data() + position, &stored, 4);
}

double Interpreter::call_function_keeping_string(uint32_t entry, uint32_t resume)
{
    return call_numeric_function(*this, entry, resume);
}

void Interpreter::call_body(const CompiledStatement& statement)
{
    // As the call handler: the arguments are written, the resume position goes
    // on the return stack, the level is entered and the body runs in a run of
    // its own. A pending LastString stays pending: the body's statements
    // settle it before anything reads it, and so does the end of the run.
    if (statement.expression.count != 0)
        run_argument_writes(*this, statement.expression.operations);
    // The body's first compiled statement is linked as the call's target.
    const CompiledStatement* first = statement.after_target;
    if (!first) [[unlikely]]
        first = link(statement.after_target, statement.target);
    enter_compiled_body(statement.target, statement.next, first);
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

bool Interpreter::append_element(const CompiledStatement& statement)
{
    // The element is found as the handler finds it (errors included); the
    // subscripts of its read in the expression are the same and are skipped.
    m_state.code.seek(statement.operand_at);
    const size_t position = element_position(*this, KindString, static_cast<int>(statement.offset));
    std::vector<std::string>& store = m_state.string_array_store;
    // Beyond the store: the handler reports the read.
    return position < store.size() && append_to(store, position, statement);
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
