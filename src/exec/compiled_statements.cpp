/*
 * Compiles statements of a byte-coded program into CompiledStatement records and keeps them in a
 * cache keyed by position. find_slow decodes one statement with compile, which dispatches on the
 * opcode byte to the assignment, append, field, call and jump decoders and uses
 * CompiledExpressions for the numeric expressions inside them. The decoded record then goes
 * through refinement passes in a fixed order, and each pass may replace its code with a narrower
 * one: a scalar form, a linear form, a form checked against the sizes of the global stores, string
 * jumps, paired result calls and an end-of-body mark. The scalar and linear operation arrays that
 * records point to are owned by m_scalar and m_linear, and they are released when the cache
 * reports a reset.
 */
#include "exec/compiled_statements.hpp"

#include "loader/code_stream.hpp"
#include "loader/runtime_state.hpp"

#include <algorithm>
#include <cstring>

namespace basalt {

// Compiles the statement at position on a cache miss and returns what m_cache.compile_at yields,
// including its handling of a nullopt from the lambda. The passes run in this order because each
// one reads the code the previous one left. The linear form needs the scalar operations and the
// 32-bit or Double codes the scalar pass chose, and ends_body needs the final code.
const CompiledStatement* CompiledStatements::find_slow(const CodeStream& code, size_t position,
                                                       CompiledExpressions& expressions)
{
    // Ties expressions to this code before any expression is looked up, because compile and the
    // passes call find and add on it.
    expressions.attach(code);
    // When reset_for reports true, the scalar and linear arrays built for earlier statements are
    // released as well, since statements hold raw pointers into them.
    if (m_cache.reset_for(code.size())) {
        m_scalar.clear();
        m_linear.clear();
    }
    return m_cache.compile_at(position, [&](size_t at) -> std::optional<CompiledStatement> {
        CompiledStatement statement{};
        if (!compile(code, at, expressions, statement))
            return std::nullopt;
        statement.position = static_cast<uint32_t>(at);
        compile_scalar_form(statement);
        compile_linear_form(statement);
        // On success, compile_linear_form calls compile_sized_form itself with its linear program,
        // so this plain sized pass runs only when no linear form was made.
        if (!statement.linear)
            compile_sized_form(statement, nullptr);
        // compile_string_jump and compile_result_calls act only on JumpIfZero and SetResult. These
        // codes survive to this point only when the scalar pass could not rewrite them.
        compile_string_jump(statement);
        compile_result_calls(statement, expressions);
        // Done last because it tests the final code, which may be SetResultCalls or
        // ResultParameter32 by now.
        statement.ends_body = ends_body(code, statement);
        return statement;
    });
}

// Turns a JumpIfZero into JumpIfStrings when its expression is a lone string comparison, or into
// JumpIfLength when it is a string length compared with a constant. The constant comparison is
// recognised by code range, so every code from EqualConstant to LessOrEqualConstant counts.
void CompiledStatements::compile_string_jump(CompiledStatement& statement)
{
    using Op = CompiledOperation;
    if (statement.code != CompiledStatement::JumpIfZero)
        return;
    const Op* operations = statement.expression.operations;
    if (operations[0].code == Op::CompareStrings && operations[1].code == Op::End)
        statement.code = CompiledStatement::JumpIfStrings;
    else if (operations[0].code == Op::StringLength && operations[1].code >= Op::EqualConstant &&
             operations[1].code <= Op::LessOrEqualConstant && operations[2].code == Op::End)
        statement.code = CompiledStatement::JumpIfLength;
}

// Gives the eight scalar assignment and jump codes listed below a linear program when
// compile_linear accepts their scalar operations. Double targets use the Real tier and all others
// the Whole tier; any other code is left unchanged.
void CompiledStatements::compile_linear_form(CompiledStatement& statement)
{
    using Code = CompiledStatement::Code;
    Code linear;
    ScalarTier tier = ScalarTier::Whole;
    switch (statement.code) {
    case Code::AssignGlobal32: linear = Code::AssignGlobal32Linear; break;
    case Code::AssignLocal32: linear = Code::AssignLocal32Linear; break;
    case Code::JumpIfZeroWhole: linear = Code::JumpIfZeroWholeLinear; break;
    case Code::AssignGlobalDouble: linear = Code::AssignGlobalDoubleLinear; tier = ScalarTier::Real; break;
    case Code::AssignLocalDouble: linear = Code::AssignLocalDoubleLinear; tier = ScalarTier::Real; break;
    case Code::JumpIfZeroReal: linear = Code::JumpIfZeroRealLinear; tier = ScalarTier::Real; break;
    case Code::AssignElement32: linear = Code::AssignElement32Linear; break;
    case Code::AssignElementDouble: linear = Code::AssignElementDoubleLinear; tier = ScalarTier::Real; break;
    default: return;
    }
    // On failure statement.linear stays null, so find_slow runs the sized pass on the scalar code
    // instead.
    std::vector<LinearOperation> operations;
    if (!compile_linear(statement.scalar, tier, operations))
        return;
    // The program is copied into a heap array owned by m_linear. The pointer stored in the
    // statement stays valid when m_linear grows, because only the unique_ptr moves.
    auto kept = std::make_unique<LinearOperation[]>(operations.size());
    std::copy(operations.begin(), operations.end(), kept.get());
    statement.linear = kept.get();
    m_linear.push_back(std::move(kept));
    statement.code = linear;
    using Linear = LinearOperation;
    // A four-operation Double program that pushes a whole or Double global, multiplies by a
    // constant and adds a Double global becomes MultiplyAddGlobalDouble. The sized pass reads that
    // program by slot: linear[0] is the source and linear[2] the added global.
    if (linear == Code::AssignGlobalDoubleLinear && operations.size() == 4 &&
        (operations[0].code == Linear::PushGlobal32 || operations[0].code == Linear::PushGlobalDouble) &&
        operations[1].code == Linear::MultiplyConstant && operations[2].code == Linear::AddGlobalDouble)
        statement.code = Code::MultiplyAddGlobalDouble;
    compile_sized_form(statement, m_linear.back().get());
}

// True when global stores are known, kind indexes one of them (no kind above KindDouble), and
// width bytes at offset lie inside it. The sum is taken in size_t so a large offset cannot wrap;
// for example, offset 8 with width 4 needs a store of at least 12 bytes.
bool CompiledStatements::sized(uint8_t kind, uint32_t offset, size_t width) const
{
    return m_globals && kind <= KindDouble && size_t{offset} + width <= m_globals[kind].size();
}

// Switches a statement to a Sized variant when every global it touches lies inside its store, as
// checked by sized. Without m_globals nothing is known, so the code is kept.
void CompiledStatements::compile_sized_form(CompiledStatement& statement, LinearOperation* linear)
{
    using Code = CompiledStatement::Code;
    if (!m_globals)
        return;
    // MultiplyAddGlobalDouble reads its program's codes itself.
    if (linear && statement.code != Code::MultiplyAddGlobalDouble)
        size_linear_globals(linear, m_globals);
    switch (statement.code) {
    case Code::IncrementGlobal32:
        if (sized(statement.kind, statement.offset, 4))
            statement.code = Code::IncrementGlobal32Sized;
        break;
    // left is the pushed global. right is bounds-checked only when its code is at or above
    // EqualGlobal32, which are the global comparisons that compile_scalar_form accepts next to the
    // constant ones.
    case Code::CompareGlobal32: {
        const ScalarOperation& left = statement.scalar[0];
        const ScalarOperation& right = statement.scalar[1];
        if (sized(left.kind, left.offset, 4) &&
            (right.code < ScalarOperation::EqualGlobal32 || sized(right.kind, right.offset, 4)))
            statement.code = Code::CompareGlobal32Sized;
        break;
    }
    // The destination must fit before the linear program is classified. linear_form_of then picks
    // one of two fused forms or the generic sized form.
    case Code::AssignGlobal32Linear:
        if (!sized(statement.kind, statement.offset, 4))
            break;
        switch (linear_form_of(linear)) {
        case LinearForm::ModMultiplyAdd: statement.code = Code::ModMultiplyAddGlobal32; break;
        case LinearForm::DivideAnd: statement.code = Code::DivideAndGlobal32; break;
        case LinearForm::Other: statement.code = Code::AssignGlobal32LinearSized; break;
        }
        break;
    case Code::AssignGlobalDoubleLinear:
        // Double targets are checked against the Double store, whatever kind the statement
        // carries.
        if (sized(KindDouble, statement.offset, 8))
            statement.code = Code::AssignGlobalDoubleLinearSized;
        break;
    case Code::MultiplyAddGlobalDouble: {
        // w is the multiplied source. A whole global reads 4 bytes from its own kind's store, and
        // a Double global reads 8 bytes from the Double store.
        const LinearOperation& w = linear[0];
        const bool whole = w.code == LinearOperation::PushGlobal32;
        if (sized(whole ? w.kind : uint8_t{KindDouble}, w.offset, whole ? 4 : 8) &&
            sized(KindDouble, linear[2].offset, 8) && sized(KindDouble, statement.offset, 8))
            statement.code = Code::MultiplyAddGlobalDoubleSized;
        break;
    }
    default:
        break;
    }
}

namespace {

// How many values a compiled operation takes from the stack and leaves on it,
// for the operations an argument of a call may consist of; false for any
// other.
bool stack_effect(const CompiledOperation& operation, int& taken, int& left)
{
    using Op = CompiledOperation;
    switch (operation.code) {
    case Op::GlobalByte:
    case Op::GlobalShort:
    case Op::GlobalInteger:
    case Op::GlobalWord:
    case Op::GlobalSingle:
    case Op::GlobalDouble:
    case Op::LocalNumber:
    case Op::Parameter:
    case Op::RoundedParameter:
    case Op::PlainParameter:
    case Op::Constant:
        taken = 0;
        left = 1;
        return true;
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide:
    case Op::Equal:
    case Op::NotEqual:
    case Op::Greater:
    case Op::Less:
    case Op::GreaterOrEqual:
    case Op::LessOrEqual:
    case Op::Power:
    case Op::AndWhole:
    case Op::OrWhole:
    case Op::XorWhole:
    case Op::ModWhole:
    case Op::IntDivideWhole:
    case Op::ShiftLeftWhole:
    case Op::ShiftRightWhole:
        taken = 2;
        left = 1;
        return true;
    case Op::IntegerOperator:
        taken = operation.kind == 53 ? 1 : 2;
        left = 1;
        return true;
    case Op::AddConstant:
    case Op::SubtractConstant:
    case Op::MultiplyConstant:
    case Op::DivideConstant:
    case Op::EqualConstant:
    case Op::NotEqualConstant:
    case Op::GreaterConstant:
    case Op::LessConstant:
    case Op::GreaterOrEqualConstant:
    case Op::LessOrEqualConstant:
    case Op::Negate:
    case Op::IntegerOperatorConstant:
    case Op::NotWhole:
    case Op::AndWholeConstant:
    case Op::OrWholeConstant:
    case Op::ModWholeConstant:
    case Op::IntDivideWholeConstant:
        taken = 1;
        left = 1;
        return true;
    // StoreArgument consumes the value it writes, while the three reference operations write a
    // slot without touching the stack.
    case Op::StoreArgument:
        taken = 1;
        left = 0;
        return true;
    case Op::StoreParameterSum:
    case Op::StoreReference:
    case Op::PassReference:
        taken = 0;
        left = 0;
        return true;
    default: return false;
    }
}

// Whether operations [first, last) are argument writes and nothing else: each
// value they compute is stored into an argument slot, none is left on the
// stack and none taken from below it.
bool argument_writes_only(const CompiledOperation* first, const CompiledOperation* last)
{
    // depth counts the values pushed since first. An operation that takes more values than are
    // there would read from below the range, and a nonzero depth at the end means a value is left
    // over. For example, Constant, Constant, Add, StoreArgument goes 1, 2, 1, 0 and passes, while
    // a leading Add fails at once.
    int depth = 0;
    for (const CompiledOperation* operation = first; operation != last; ++operation) {
        int taken;
        int left;
        if (!stack_effect(*operation, taken, left) || depth < taken)
            return false;
        depth += left - taken;
    }
    return depth == 0;
}

}

// Rewrites a result of the shape f(...) OP g(...) into SetResultCalls, with the two argument
// sequences split out as expressions of their own. It applies only when there are exactly two
// CallFunction operations, the second directly before a joining Add, Subtract, Multiply or Divide.
void CompiledStatements::compile_result_calls(CompiledStatement& statement, CompiledExpressions& expressions)
{
    // ARGUMENTS CallFunction ARGUMENTS CallFunction OPERATOR End, where each
    // ARGUMENTS only writes the arguments of the call after it.
    using Op = CompiledOperation;
    if (statement.code != CompiledStatement::SetResult)
        return;
    const Op* operations = statement.expression.operations;
    size_t count = 0;
    while (operations[count].code != Op::End)
        ++count;
    // Fewer than three operations cannot hold two calls and an operator.
    if (count < 3)
        return;
    const Op::Code joining = operations[count - 1].code;
    if (joining != Op::Add && joining != Op::Subtract && joining != Op::Multiply && joining != Op::Divide)
        return;
    const Op* second = &operations[count - 2];
    if (second->code != Op::CallFunction)
        return;
    const Op* first = operations;
    // first stops at the earliest CallFunction. Reaching second means there is only one call.
    while (first != second && first->code != Op::CallFunction)
        ++first;
    // argument_writes_only rejects CallFunction, so these checks also prove there are no further
    // calls. They also prove each call starts on an empty operand stack, which leaves the joining
    // operator exactly the two call results.
    if (first == second || !argument_writes_only(operations, first) || !argument_writes_only(first + 1, second))
        return;
    const CompiledOperation* arguments[2];
    const Op* starts[2] = {operations, first + 1};
    const Op* ends[2] = {first, second};
    // Both argument expressions share the statement's end position, and statement.calls keeps
    // pointers to the CallFunction operations inside the original expression.
    for (int i = 0; i < 2; ++i)
        arguments[i] = expressions.add(std::vector<Op>(starts[i], ends[i]), statement.expression.end).operations;
    for (int i = 0; i < 2; ++i) {
        statement.call_arguments[i] = arguments[i];
        statement.calls[i] = ends[i];
    }
    // kind carries the joining operation's code.
    statement.kind = joining;
    statement.code = CompiledStatement::SetResultCalls;
}

// True for a result statement whose next byte is 11, the opcode compile turns into EndBody, with
// one more byte after it, so that end statement also compiles. next is widened to size_t before
// adding 2, so the sum cannot wrap.
bool CompiledStatements::ends_body(const CodeStream& code, const CompiledStatement& statement)
{
    // The end of the body must be one that compiles (a byte after it).
    switch (statement.code) {
    case CompiledStatement::SetResult:
    case CompiledStatement::SetResultWhole:
    case CompiledStatement::SetResultReal:
    case CompiledStatement::ResultParameter32:
    case CompiledStatement::SetResultCalls:
        return static_cast<size_t>(statement.next) + 2 <= code.size() && code.data()[statement.next] == 11;
    default:
        return false;
    }
}

// Recompiles the numeric expression of an assignment, conditional jump or result into
// ScalarOperations, then picks the Whole or Real variant of its code by the tier that
// compile_scalar reports. It then narrows further: to parameter forms, 32-bit or Double stores,
// accumulate forms, and increments or comparisons on a single global or field. When compile_scalar
// fails, the code stays as decoded.
void CompiledStatements::compile_scalar_form(CompiledStatement& statement)
{
    using Code = CompiledStatement::Code;
    if (statement.code == Code::AssignParameterElement) {
        compile_parameter_element_form(statement);
        return;
    }
    Code whole;
    Code real;
    switch (statement.code) {
    case Code::AssignGlobal: whole = Code::AssignGlobalWhole; real = Code::AssignGlobalReal; break;
    case Code::AssignLocal: whole = Code::AssignLocalWhole; real = Code::AssignLocalReal; break;
    case Code::JumpIfZero: whole = Code::JumpIfZeroWhole; real = Code::JumpIfZeroReal; break;
    case Code::AssignStructureField: whole = Code::AssignStructureFieldWhole; real = Code::AssignStructureFieldReal; break;
    case Code::SetResult: whole = Code::SetResultWhole; real = Code::SetResultReal; break;
    case Code::AssignElement: whole = Code::AssignElementWhole; real = Code::AssignElementReal; break;
    default: return;
    }
    std::vector<ScalarOperation> operations;
    ScalarTier tier;
    if (statement.code == Code::AssignElement) {
        // The element's place on subscript terms, then the value, then the
        // store: the value alone takes the scalar form.
        const CompiledOperation* place = statement.expression.operations;
        // The place is one or two leading operations. Any other first operation means the layout
        // is not recognised, and the statement keeps AssignElement.
        const uint32_t place_length = place->code == CompiledOperation::ElementPositionOf    ? 1
                                      : place->code == CompiledOperation::ElementPositionOf2 ? 2
                                                                                              : 0;
        if (place_length == 0)
            return;
        // The range stops before the last counted operation, which is the ElementStore that
        // compile appended. The value gets its own End so compile_scalar sees a complete
        // expression.
        std::vector<CompiledOperation> value(place + place_length, place + statement.expression.count - 1);
        value.push_back({CompiledOperation::End, 0, 0, 0, 0});
        if (!compile_scalar(value.data(), operations, tier))
            return;
    } else if (!compile_scalar(statement.expression.operations, operations, tier)) {
        return;
    }
    // Ownership is the same as for the linear arrays: m_scalar holds the array and the statement
    // points into it.
    auto kept = std::make_unique<ScalarOperation[]>(operations.size());
    std::copy(operations.begin(), operations.end(), kept.get());
    statement.scalar = kept.get();
    m_scalar.push_back(std::move(kept));
    statement.code = tier == ScalarTier::Whole ? whole : real;
    // A parameter form replaces the code outright and skips the remaining narrowing.
    if (compile_parameter_form(statement, operations))
        return;
    // Integer and Long stores take the 32-bit codes and only KindDouble takes the Double codes.
    // Every other kind keeps the generic Whole or Real code.
    const bool store32 = statement.kind == KindInteger || statement.kind == KindLong;
    if (statement.code == Code::AssignGlobalWhole && store32)
        statement.code = Code::AssignGlobal32;
    else if (statement.code == Code::AssignLocalWhole && store32)
        statement.code = Code::AssignLocal32;
    else if (statement.code == Code::AssignGlobalReal && statement.kind == KindDouble)
        statement.code = Code::AssignGlobalDouble;
    else if (statement.code == Code::AssignLocalReal && statement.kind == KindDouble)
        statement.code = Code::AssignLocalDouble;
    else if (statement.code == Code::AssignElementWhole && store32)
        statement.code = Code::AssignElement32;
    else if (statement.code == Code::AssignElementReal && statement.kind == KindDouble)
        statement.code = Code::AssignElementDouble;
    // AssignGlobalDouble always returns here, whether or not an accumulate form is found, so it
    // never reaches the increment checks.
    if (statement.code == Code::AssignGlobalDouble) {
        compile_accumulate_form(statement, operations);
        return;
    }
    // The remaining forms need exactly three whole scalar operations, the first two being a push
    // and an operator.
    if (tier != ScalarTier::Whole || operations.size() != 3)
        return;
    const ScalarOperation& first = operations[0];
    const ScalarOperation& second = operations[1];
    // This matches a field that adds a constant to itself. field_operand(offset, target) packs the
    // structure index and field as compile_field_assignment stored them, and the result must match
    // the pushed field, as must the kind.
    if (statement.code == Code::AssignStructureFieldWhole && first.code == ScalarOperation::PushField32 &&
        second.code == ScalarOperation::AddConstant && first.kind == statement.kind &&
        first.offset == CompiledExpressions::field_operand(statement.offset, statement.target)) {
        statement.code = Code::IncrementField32;
        return;
    }
    if (first.code != ScalarOperation::PushGlobal32)
        return;
    // g = g + c on the same global and kind becomes IncrementGlobal32. A jump on g compared with a
    // constant or with another 32-bit global becomes CompareGlobal32, which the sized pass may
    // refine further.
    if (statement.code == Code::AssignGlobal32 && second.code == ScalarOperation::AddConstant &&
        first.kind == statement.kind && first.offset == statement.offset)
        statement.code = Code::IncrementGlobal32;
    else if (statement.code == Code::JumpIfZeroWhole &&
             ((second.code >= ScalarOperation::EqualConstant && second.code <= ScalarOperation::LessOrEqualConstant) ||
              (second.code >= ScalarOperation::EqualGlobal32 && second.code <= ScalarOperation::LessOrEqualGlobal32)))
        statement.code = Code::CompareGlobal32;
}

void CompiledStatements::compile_accumulate_form(CompiledStatement& statement,
                                                 const std::vector<ScalarOperation>& operations)
{
    // The scalar forms of g + E (PushGlobalDouble g, AddElement E) and of
    // E1 * E2 + g or E + g (the global moved behind: PushElement E1,
    // MultiplyElement E2, AddGlobalDouble g), each element of one or two
    // subscript terms (its SubscriptData after it), are laid out as
    // E1 (+ data), E2 (+ data), g.
    using Scalar = ScalarOperation;
    // element accepts operations[at] when its code is one or two (the one-term and two-term
    // variants) on an Integer, Long or Double array, and writes it to out as PushElement or
    // PushElement2. For a two-term element it also copies the SubscriptData that must follow, and
    // it advances at past whatever it used.
    auto element = [&](size_t& at, Scalar::Code one, Scalar::Code two, Scalar* out) {
        if (at >= operations.size())
            return false;
        const Scalar& first = operations[at];
        if ((first.code != one && first.code != two) ||
            (first.kind != KindInteger && first.kind != KindLong && first.kind != KindDouble))
            return false;
        out[0] = first;
        out[0].code = first.code == one ? Scalar::PushElement : Scalar::PushElement2;
        ++at;
        if (first.code == two) {
            if (at >= operations.size() || operations[at].code != Scalar::SubscriptData)
                return false;
            out[1] = operations[at++];
        }
        return true;
    };
    // Slots 0 and 1 take the first element and its data, 2 and 3 the multiplied element, 4 the
    // global and 5 the End, and unused slots stay zero. For g + E, E lands in slot 0 and slots 2
    // and 3 stay empty.
    Scalar layout[6] = {};
    size_t at = 0;
    bool product = false;
    if (operations[0].code == Scalar::PushGlobalDouble) {
        layout[4] = operations[at++];
        if (!element(at, Scalar::AddElement, Scalar::AddElement2, layout))
            return;
    } else {
        if (!element(at, Scalar::PushElement, Scalar::PushElement2, layout))
            return;
        // Without a multiplication the shape is E + g, which ends as AccumulateElement just like g
        // + E.
        product = at < operations.size() &&
                  (operations[at].code == Scalar::MultiplyElement || operations[at].code == Scalar::MultiplyElement2);
        if (product && !element(at, Scalar::MultiplyElement, Scalar::MultiplyElement2, layout + 2))
            return;
        if (at >= operations.size() || operations[at].code != Scalar::AddGlobalDouble)
            return;
        layout[4] = operations[at++];
    }
    // End must be the last operation. Anything after it rejects the form, and the statement stays
    // AssignGlobalDouble.
    if (at + 1 != operations.size() || operations[at].code != Scalar::End)
        return;
    layout[5] = operations[at];
    // Subscripts on global Integers or Longs alone that lie inside their
    // stores are read without the test.
    for (Scalar& operation : layout) {
        if (operation.code != Scalar::PushElement && operation.code != Scalar::PushElement2 &&
            operation.code != Scalar::SubscriptData)
            continue;
        // count packs a subscript term's source and kind. A term on a lone 32-bit global whose 4
        // bytes fit its store is repacked as Global32AloneSized.
        const uint8_t kind = SubscriptTerm::kind_of(operation.count);
        if (SubscriptTerm::source_of(operation.count) == SubscriptTerm::Global32Alone && sized(kind, operation.term.offset, 4))
            operation.count = SubscriptTerm::pack(SubscriptTerm::Global32AloneSized, kind);
    }
    auto kept = std::make_unique<ScalarOperation[]>(6);
    std::copy(layout, layout + 6, kept.get());
    statement.scalar = kept.get();
    m_scalar.push_back(std::move(kept));
    statement.code = product ? CompiledStatement::AccumulateProduct : CompiledStatement::AccumulateElement;
}

// For a letarg into an element of an array parameter, compiles the value between the place and the
// ElementStore into scalar operations. It narrows to a 32-bit or Double store only when the
// element kind matches the tier. It narrows further to an Update form when the value starts by
// reading the very element being stored.
void CompiledStatements::compile_parameter_element_form(CompiledStatement& statement)
{
    // ParameterElementConstant or ParameterElementOf, the value's
    // operations, ElementStore: the value alone goes to the scalar form.
    const CompiledOperation* operations = statement.expression.operations;
    const uint32_t count = statement.expression.count;
    // There must be at least a place, one value operation and the store. A different first or last
    // operation means the layout is not the one compile builds.
    if (count < 3 ||
        (operations[0].code != CompiledOperation::ParameterElementConstant &&
         operations[0].code != CompiledOperation::ParameterElementOf) ||
        operations[count - 1].code != CompiledOperation::ElementStore)
        return;
    std::vector<CompiledOperation> value(operations + 1, operations + count - 1);
    value.push_back({CompiledOperation::End, 0, 0, 0, 0});
    std::vector<ScalarOperation> scalar;
    ScalarTier tier;
    if (!compile_scalar(value.data(), scalar, tier))
        return;
    auto kept = std::make_unique<ScalarOperation[]>(scalar.size());
    std::copy(scalar.begin(), scalar.end(), kept.get());
    statement.scalar = kept.get();
    m_scalar.push_back(std::move(kept));
    statement.code = tier == ScalarTier::Whole ? CompiledStatement::AssignParameterElementWhole
                                               : CompiledStatement::AssignParameterElementReal;
    const CompiledOperation& place = operations[0];
    const bool store32 = place.kind == KindInteger || place.kind == KindLong;
    const bool whole = tier == ScalarTier::Whole;
    // A whole value needs an Integer or Long element and a real value needs a Double element.
    // Otherwise the generic Whole or Real code stays and kind is left as it was.
    if (whole ? !store32 : place.kind != KindDouble)
        return;
    statement.kind = place.kind;
    statement.code = whole ? CompiledStatement::AssignParameterElement32 : CompiledStatement::AssignParameterElementDouble;
    if (reads_place(scalar[0], place))
        statement.code =
            whole ? CompiledStatement::UpdateParameterElement32 : CompiledStatement::UpdateParameterElementDouble;
}

// True when the first scalar operation reads the element the place addresses: same kind and
// parameter offset, plus either the same constant subscript compared byte for byte, or the same
// subscript count and term with the same offset and addend.
bool CompiledStatements::reads_place(const ScalarOperation& first, const CompiledOperation& place)
{
    // The same array parameter, kind and subscript: the read finds the
    // element the place is, with the same checks and the same LastNumber,
    // and nothing runs between them.
    if (first.kind != place.kind || first.offset != place.offset)
        return false;
    if (place.code == CompiledOperation::ParameterElementConstant)
        return first.code == ScalarOperation::PushParameterElement &&
               std::memcmp(&first.value, &place.value, sizeof place.value) == 0;
    return first.code == ScalarOperation::PushParameterElementOf && first.count == place.count &&
           first.term.offset == place.term.offset && first.term.addend == place.term.addend;
}

// Returns true when it replaced the code, which makes compile_scalar_form stop narrowing.
// ResultParameter32 needs a two-operation program, and CompareParameter32 needs three operations
// with a whole constant comparison second.
bool CompiledStatements::compile_parameter_form(CompiledStatement& statement,
                                                const std::vector<ScalarOperation>& operations)
{
    // `result p` and `ifnot p COMPARISON constant goto` on an Integer or Long
    // parameter, run without the scalar runner.
    if (operations.empty() || operations[0].code != ScalarOperation::PushParameter32)
        return false;
    if (statement.code == CompiledStatement::SetResultWhole && operations.size() == 2) {
        statement.code = CompiledStatement::ResultParameter32;
        return true;
    }
    if (statement.code == CompiledStatement::JumpIfZeroWhole && operations.size() == 3 &&
        is_whole_comparison_constant(operations[1].code)) {
        const ScalarOperation::Code comparison = operations[1].code;
        // kind becomes a three-bit table of compare_whole's answers for this comparison: bit 0 for
        // the pair (0, 1), bit 1 for (0, 0) and bit 2 for (1, 0).
        statement.kind = static_cast<uint8_t>(compare_whole(comparison, 0, 1) | compare_whole(comparison, 0, 0) << 1 |
                                              compare_whole(comparison, 1, 0) << 2);
        statement.code = CompiledStatement::CompareParameter32;
        return true;
    }
    return false;
}

// Returns false when the right-hand side does not begin with the target variable or when any piece
// is rejected. compile passes that result on.
bool CompiledStatements::compile_append(const CodeStream& code, size_t position, CompiledExpressions& expressions,
                                        CompiledStatement& out)
{
    // let VAR = VAR + PIECE ..., with the same string variable on both sides:
    // the bytes are the statement's opcode, the kind and index, the same
    // variable token, then each piece followed by Add, and the end.
    const uint8_t* bytes = code.data();
    const size_t size = code.size();
    // scope is the opcode, 1 for a global and 42 for a local, as in compile. The repeated token
    // must carry the same scope byte, KindString and index.
    const uint8_t scope = bytes[position];
    int16_t index;
    std::memcpy(&index, bytes + position + 2, 2);
    size_t pos = position + 4;
    // The check pos + 4 > size guards the four bytes of the repeated token before they are read,
    // and a negative index is rejected.
    if (index < 0 || pos + 4 > size || bytes[pos] != scope || bytes[pos + 1] != KindString ||
        std::memcmp(bytes + pos + 2, &index, 2) != 0)
        return false;
    // self names the appended variable, so compile_append_pieces can tell when it also appears as
    // a piece.
    const CompiledStatement::AppendPiece self = {
        scope == 42 ? CompiledStatement::PieceLocal : CompiledStatement::PieceGlobal, static_cast<uint32_t>(index), 0,
        nullptr};
    if (!compile_append_pieces(code, pos + 4, expressions, self, out))
        return false;
    out.code = CompiledStatement::AppendString;
    // kind 1 marks a local target and 0 a global one. offset is the variable's index, not a byte
    // offset.
    out.kind = scope == 42 ? 1 : 0;
    out.offset = static_cast<uint32_t>(index);
    return true;
}

bool CompiledStatements::compile_append_pieces(const CodeStream& code, size_t pos, CompiledExpressions& expressions,
                                               CompiledStatement::AppendPiece self, CompiledStatement& out)
{
    // The pieces of an append, each followed by Add, then the end byte;
    // `out.next` receives the position after it. The appended string itself
    // may be a piece only when it is the only one (the others would see it
    // half appended).
    const uint8_t* bytes = code.data();
    const size_t size = code.size();
    out.piece_count = 0;
    bool appends_self = false;
    do {
        // Every piece needs at least three bytes, and more than kMostPieces pieces are rejected.
        if (out.piece_count == CompiledStatement::kMostPieces || pos + 3 > size)
            return false;
        CompiledStatement::AppendPiece& piece = out.pieces[out.piece_count++];
        piece = {};
        const uint8_t token = bytes[pos];
        // A literal is token 2, a zero byte, a 16-bit length, then that many bytes. piece.at is
        // the position of the text in the code, and the text is skipped; for example, length 5 at
        // pos 40 gives at 44 and moves pos to 48.
        if (token == 2 && bytes[pos + 1] == 0 && pos + 4 <= size) {
            int16_t length;
            std::memcpy(&length, bytes + pos + 2, 2);
            if (length < 0 || pos + 4 + static_cast<size_t>(length) > size)
                return false;
            piece.kind = CompiledStatement::PieceLiteral;
            piece.at = static_cast<uint32_t>(pos + 4);
            piece.length = static_cast<uint32_t>(length);
            pos += 4 + static_cast<size_t>(length);
        } else if ((token == 1 || token == 42) && bytes[pos + 1] == KindString && pos + 4 <= size) {
            int16_t index;
            std::memcpy(&index, bytes + pos + 2, 2);
            if (index < 0)
                return false;
            piece.kind = token == 1 ? CompiledStatement::PieceGlobal : CompiledStatement::PieceLocal;
            piece.at = static_cast<uint32_t>(index);
            pos += 4;
        } else if (token == 12 && bytes[pos + 1] == KindString) {
            piece.kind = CompiledStatement::PieceParameter;
            piece.at = bytes[pos + 2];
            pos += 3;
        } else if (token == 6 && bytes[pos + 1] == 1) {
            // NumToStr(numeric expression): the expression must call nothing,
            // since it runs before anything is appended.
            const CompiledExpression* number = expressions.find(code, pos + 2);
            if (!number)
                return false;
            for (const CompiledOperation* operation = number->operations; operation->code != CompiledOperation::End;
                 ++operation)
                if (operation->code == CompiledOperation::StoreArgument ||
                    operation->code == CompiledOperation::CallFunction)
                    return false;
            piece.kind = CompiledStatement::PieceNumber;
            piece.number = number->operations;
            // pos jumps to the end that find reports for the number's expression.
            pos = number->end;
        } else {
            return false;
        }
        // A piece is the appended variable when both its kind and its index match self.
        appends_self = appends_self || (piece.kind == self.kind && piece.at == self.at);
        // Every piece must be followed by byte 54, the Add. The loop stops when the byte after an
        // Add is 11.
        if (pos >= size || bytes[pos] != 54)
            return false;
        ++pos;
    } while (pos < size && bytes[pos] != 11);
    // The end byte, with a byte after it: the general path reads the end
    // byte only when it is not the last byte of the code.
    if (pos + 1 >= size || (appends_self && out.piece_count > 1))
        return false;
    // next skips the end byte.
    out.next = static_cast<uint32_t>(pos + 1);
    return true;
}

bool CompiledStatements::compile_append_element(const CodeStream& code, size_t position,
                                                CompiledExpressions& expressions, CompiledStatement& out)
{
    // letelement a.string.N(SUBSCRIPTS) = a.string.N(SUBSCRIPTS) + PIECE, the
    // two subscript lists byte for byte the same and made of numeric
    // expressions that call nothing: they give the same element both times,
    // so it is found once and the second list is not evaluated.
    const uint8_t* bytes = code.data();
    const size_t size = code.size();
    // The subscript list begins after the opcode, the kind and the 16-bit number. Its first byte
    // is the count, where 0 reads as 1 and at most 5 is allowed.
    const size_t subscripts = position + 4;
    if (subscripts + 1 > size)
        return false;
    const int count = bytes[subscripts] == 0 ? 1 : bytes[subscripts];
    if (count > 5)
        return false;
    size_t pos = subscripts + 1;
    for (int k = 0; k < count; ++k) {
        const CompiledExpression* subscript = expressions.find(code, pos);
        if (!subscript)
            return false;
        for (const CompiledOperation* operation = subscript->operations; operation->code != CompiledOperation::End;
             ++operation)
            if (operation->code == CompiledOperation::StoreArgument ||
                operation->code == CompiledOperation::CallFunction)
                return false;
        pos = subscript->end;
    }
    // length covers the bytes from the kind byte through the last subscript; for example, position
    // 10 and pos 20 give 9 bytes at 11 to 19. The right-hand side must be byte 3 followed by
    // exactly those bytes.
    const size_t length = pos - position - 1; // kind, number and subscripts
    if (pos + 1 + length > size || bytes[pos] != 3 || std::memcmp(bytes + pos + 1, bytes + position + 1, length) != 0)
        return false;
    // The self piece is a literal at UINT32_MAX, so appends_self holds only for a literal piece at
    // that code position.
    if (!compile_append_pieces(code, pos + 1 + length, expressions, {CompiledStatement::PieceLiteral, UINT32_MAX, 0, nullptr},
                               out))
        return false;
    int16_t number;
    std::memcpy(&number, bytes + position + 2, 2);
    if (number < 0)
        return false;
    out.code = CompiledStatement::AppendElement;
    out.offset = static_cast<uint32_t>(number);
    // operand_at records where the subscript list starts, at its count byte.
    out.operand_at = static_cast<uint32_t>(position + 4);
    return true;
}

bool CompiledStatements::compile_append_parameter(const CodeStream& code, size_t position,
                                                  CompiledExpressions& expressions, CompiledStatement& out)
{
    // letarg p.string.SLOT = p.string.SLOT + PIECE
    const uint8_t* bytes = code.data();
    const size_t size = code.size();
    // Byte 2 is the slot. Bytes 3 to 5 must repeat the parameter as token 12, KindString and the
    // same slot, and the pieces start at position + 6.
    if (position + 6 > size || bytes[position + 3] != 12 || bytes[position + 4] != KindString ||
        bytes[position + 5] != bytes[position + 2])
        return false;
    if (!compile_append_pieces(code, position + 6, expressions,
                               {CompiledStatement::PieceParameter, bytes[position + 2], 0, nullptr}, out))
        return false;
    out.code = CompiledStatement::AppendParameter;
    out.offset = bytes[position + 2];
    return true;
}

bool CompiledStatements::compile_field_assignment(const CodeStream& code, size_t position,
                                                  CompiledExpressions& expressions, CompiledStatement& out)
{
    // The field's place is found before the value is evaluated, as the
    // handlers do. Elements and arguments: the operations find the place
    // (structure number and byte position) and the last one stores.
    using Op = CompiledOperation;
    constexpr uint8_t kFieldAssignment = 63;
    const uint8_t* bytes = code.data();
    const size_t size = code.size();
    const uint8_t opcode = bytes[position];
    std::vector<Op> operations;
    size_t pos = 0;
    // field_at reads a kind byte and a 16-bit field number at at, needs three bytes, and accepts
    // only numeric kinds.
    auto field_at = [&](size_t at, uint8_t& kind, uint16_t& field) {
        if (at + 3 > size)
            return false;
        kind = bytes[at];
        std::memcpy(&field, bytes + at + 1, 2);
        return is_numeric_kind(kind);
    };
    uint8_t kind = 0;
    uint16_t field = 0;
    if (opcode == 37) {
        // structure s.INDEX.KIND.FIELD = numeric expression: the place is
        // found before the value is evaluated, and the value stored there.
        if (position + 7 > size || bytes[position + 1] != kFieldAssignment)
            return false;
        int16_t index;
        std::memcpy(&index, bytes + position + 2, 2);
        if (index < 0 || !field_at(position + 4, kind, field))
            return false;
        // The value's expression begins after the opcode, byte 63, the 16-bit index and the three
        // field bytes, which is position + 7.
        const CompiledExpression* expression = expressions.find(code, position + 7);
        if (!expression)
            return false;
        out.code = CompiledStatement::AssignStructureField;
        out.kind = kind;
        out.offset = static_cast<uint32_t>(index);
        out.target = field;
        out.expression = *expression;
        out.next = expression->end;
        return true;
    }
    if (opcode == 38) {
        // structureelement sa.NUMBER.KIND.FIELD(SUBSCRIPTS) = numeric expression
        if (position + 4 > size || bytes[position + 1] != kFieldAssignment)
            return false;
        int16_t number;
        std::memcpy(&number, bytes + position + 2, 2);
        // compile_structure_element appends the operations that find the element and sets pos past
        // its subscripts, where the field bytes must follow.
        if (!CompiledExpressions::compile_structure_element(code, position + 4, number, false, 0, operations, pos) ||
            !field_at(pos, kind, field))
            return false;
        operations.push_back({Op::IndexedFieldPlace, 0, 0, field, 0});
        pos += 3;
        out.code = CompiledStatement::AssignField;
    } else {
        // letarg p.29.SLOT.KIND.FIELD = numeric expression
        if (position + 8 > size || bytes[position + 3] != 37 || bytes[position + 4] != kFieldAssignment ||
            !field_at(position + 5, kind, field))
            return false;
        const uint8_t slot = bytes[position + 2];
        // field_operand packs the parameter slot and the field into one operand, the same way it
        // packs an index and a field for plain structures.
        operations.push_back({Op::ParameterFieldPlace, 0, 0, CompiledExpressions::field_operand(slot, field), 0});
        pos = position + 8;
        out.code = CompiledStatement::AssignParameterField;
    }
    // The value's operations are appended after the place operations, so the place is found first.
    // FieldStore then writes with the field's kind.
    if (!CompiledExpressions::compile_into(code, pos, 2, operations, pos))
        return false;
    operations.push_back({Op::FieldStore, kind, 0, 0, 0});
    out.expression = expressions.add(operations, pos);
    out.next = static_cast<uint32_t>(pos);
    return true;
}

bool CompiledStatements::compile_call(const CodeStream& code, size_t position, CompiledExpressions& expressions,
                                      CompiledStatement& out)
{
    // call ENTRY (ARGUMENTS): numeric values and references straight into the
    // next level's slots, in the order the handler writes them.
    const uint8_t* bytes = code.data();
    const size_t size = code.size();
    if (position + 7 > size)
        return false;
    // Byte 2 is the argument count and bytes 3 to 6 the entry address, and the body is taken to
    // start 4 bytes after that address. So address + 4 must lie inside the code, and it is
    // computed in 64 bits so it cannot wrap.
    const uint8_t count = bytes[position + 2];
    uint32_t address;
    std::memcpy(&address, bytes + position + 3, 4);
    // An entry outside the code is reported by the handler.
    if (static_cast<uint64_t>(address) + 4 > size)
        return false;
    size_t pos = position + 7;
    std::vector<CompiledOperation> operations;
    for (uint8_t i = 0; i < count; ++i) {
        if (pos >= size)
            return false;
        const uint8_t argument = bytes[pos++];
        // Argument bytes below 13, other than KindVariant, pass a value. All others pass a
        // reference with a 16-bit index.
        if (argument < 13 && argument != KindVariant) {
            // By value: only numeric expressions (a string goes to the string slot).
            if (!CompiledExpressions::compile_into(code, pos, 0, operations, pos))
                return false;
            // StoreArgument names the argument number in its operand, so values land in argument
            // slots in call order.
            operations.push_back({CompiledOperation::StoreArgument, 0, 0, i, 0});
            continue;
        }
        if (pos + 2 > size)
            return false;
        int16_t index;
        std::memcpy(&index, bytes + pos, 2);
        pos += 2;
        if (index == -1) {
            // A reference the running call received, passed on.
            if (pos >= size)
                return false;
            // PassReference keeps the argument byte, the argument number and the byte after the
            // index.
            operations.push_back({CompiledOperation::PassReference, argument, i, bytes[pos++], 0});
        } else if (argument == 29) {
            if (!CompiledExpressions::compile_structure_reference(code, pos, index, i, operations, pos))
                return false;
        } else if (argument == KindVariant || argument > 29) {
            return false; // variants and objects
        } else {
            // Any other reference kind stores its index as a 16-bit operand.
            operations.push_back(
                {CompiledOperation::StoreReference, argument, i, static_cast<uint16_t>(index), 0});
        }
    }
    // A byte 33 after the call runs more statements from there: the handler's
    // business. The call needs a byte after it, as every compiled statement.
    if (pos >= size || bytes[pos] == 33)
        return false;
    out.code = CompiledStatement::CallSubroutine;
    out.expression = expressions.add(operations, pos);
    // target is the entry body at address + 4, and next is the byte after the arguments.
    out.target = address + 4;
    out.next = static_cast<uint32_t>(pos);
    return true;
}

namespace {

// A statement of two opcode bytes and a jump offset relative to its end (goto,
// next): its end and its target. A target outside the code stays with the
// handler, which reports the bad jump.
bool compile_jump(const CodeStream& code, size_t position, CompiledStatement::Code kind, CompiledStatement& out)
{
    const size_t size = code.size();
    if (position + 6 > size)
        return false;
    uint32_t offset;
    std::memcpy(&offset, code.data() + position + 2, 4);
    const int64_t next = static_cast<int64_t>(position) + 6;
    // The offset is signed and counts from next; for example, position 100 with offset -10 gives
    // next 106 and target 96. A target equal to size is still accepted.
    const int64_t target = next + static_cast<int32_t>(offset);
    if (target < 0 || target > static_cast<int64_t>(size))
        return false;
    out.code = kind;
    out.next = static_cast<uint32_t>(next);
    out.target = static_cast<uint32_t>(target);
    return true;
}

}

// Decodes the statement at position by its first byte, and for opcodes 0 and 12 also by its
// second, into out; it returns false for any statement it has no form for. String forms are tested
// before the numeric ones of the same opcode, and opcode 12 followed by byte 29 goes to the field
// decoder before the general letarg branch.
bool CompiledStatements::compile(const CodeStream& code, size_t position, CompiledExpressions& expressions,
                                 CompiledStatement& out)
{
    const uint8_t* bytes = code.data();
    const size_t size = code.size();
    if (position + 2 > size)
        return false;
    const uint8_t opcode = bytes[position];
    if ((opcode == 1 || opcode == 42) && position + 4 <= size && bytes[position + 1] == KindString)
        return compile_append(code, position, expressions, out);
    if (opcode == 1 || opcode == 42) {
        // let VAR = numeric expression
        if (position + 4 > size)
            return false;
        const uint8_t kind = bytes[position + 1];
        int16_t index;
        std::memcpy(&index, bytes + position + 2, 2);
        if (!is_numeric_kind(kind) || index < 0)
            return false;
        const CompiledExpression* expression = expressions.find(code, position + 4);
        if (!expression)
            return false;
        out.code = opcode == 1 ? CompiledStatement::AssignGlobal : CompiledStatement::AssignLocal;
        out.kind = kind;
        // The offset is in bytes: the index times the width of the kind, so index 3 of an 8-byte
        // kind gives 24.
        out.offset = static_cast<uint32_t>(index) * kKindWidth[kind];
        out.expression = *expression;
        out.next = expression->end;
        return true;
    }
    if (opcode == 14) {
        // result numeric expression
        const CompiledExpression* expression = expressions.find(code, position + 1);
        if (!expression)
            return false;
        out.code = CompiledStatement::SetResult;
        out.expression = *expression;
        out.next = expression->end;
        return true;
    }
    if (opcode == 3 && position + 4 <= size && bytes[position + 1] == KindString)
        return compile_append_element(code, position, expressions, out);
    if (opcode == 3) {
        // letelement a.KIND.N(SUBSCRIPTS) = numeric expression: the position is
        // found before the value is evaluated, as the handler does.
        if (position + 4 > size)
            return false;
        const uint8_t kind = bytes[position + 1];
        int16_t number;
        std::memcpy(&number, bytes + position + 2, 2);
        std::vector<CompiledOperation> operations;
        size_t end = 0;
        // compile_element lays down the operations that find the element, then compile_into
        // appends the value, so the place is fixed before the value runs; ElementStore closes the
        // sequence.
        if (!CompiledExpressions::compile_element(code, position + 4, kind, number, 0, operations, end) ||
            !CompiledExpressions::compile_into(code, end, 1, operations, end))
            return false;
        operations.push_back({CompiledOperation::ElementStore, kind, 0, 0, 0});
        out.code = CompiledStatement::AssignElement;
        out.kind = kind;
        out.expression = expressions.add(operations, end);
        out.next = static_cast<uint32_t>(end);
        return true;
    }
    if (opcode == 37 || opcode == 38 || (opcode == 12 && bytes[position + 1] == 29))
        return compile_field_assignment(code, position, expressions, out);
    if (opcode == 12 && position + 3 <= size) {
        // letarg p.KIND.SLOT = numeric expression, or an element of a numeric
        // array passed by reference: letarg p.CODE.SLOT(SUBSCRIPTS) = ...
        const uint8_t argument = bytes[position + 1];
        const uint8_t slot = bytes[position + 2];
        if (argument == KindString)
            return compile_append_parameter(code, position, expressions, out);
        if (is_numeric_kind(argument)) {
            const CompiledExpression* expression = expressions.find(code, position + 3);
            if (!expression)
                return false;
            out.code = CompiledStatement::AssignParameter;
            out.kind = argument;
            out.offset = slot;
            out.expression = *expression;
            out.next = expression->end;
            return true;
        }
        // Argument bytes 14 to 20 are array references whose element kind is the byte minus 13, so
        // 18 gives kind 5.
        if (argument >= 14 && argument <= 20) {
            const uint8_t kind = static_cast<uint8_t>(argument - 13);
            std::vector<CompiledOperation> operations;
            size_t end = 0;
            if (!CompiledExpressions::compile_parameter_element(code, position + 3, kind, slot, 0, operations, end) ||
                !CompiledExpressions::compile_into(code, end, 1, operations, end))
                return false;
            operations.push_back({CompiledOperation::ElementStore, kind, 0, 0, 0});
            out.code = CompiledStatement::AssignParameterElement;
            out.offset = slot;
            out.expression = expressions.add(operations, end);
            out.next = static_cast<uint32_t>(end);
            return true;
        }
        return false;
    }
    if (opcode == 0 && bytes[position + 1] == 3)
        return compile_call(code, position, expressions, out);
    // EndBody is one byte long.
    if (opcode == 11) {
        out.code = CompiledStatement::EndBody;
        out.next = static_cast<uint32_t>(position + 1);
        return true;
    }
    if (opcode == 0 && bytes[position + 1] == 8) {
        // next LABEL: only the jump is decoded; the loop is on the FOR stack.
        return compile_jump(code, position, CompiledStatement::Next, out);
    }
    if (opcode == 0 && bytes[position + 1] == 5) {
        // goto LABEL
        return compile_jump(code, position, CompiledStatement::Jump, out);
    }
    if (opcode == 0 && bytes[position + 1] == 4) {
        // ifnot EXPR goto LABEL
        const CompiledExpression* expression = expressions.find(code, position + 2);
        // The 4-byte offset follows the expression and counts from the byte after itself.
        if (!expression || expression->end + 4 > size)
            return false;
        uint32_t offset;
        std::memcpy(&offset, bytes + expression->end, 4);
        const int64_t next = expression->end + 4;
        const int64_t target = next + static_cast<int32_t>(offset);
        if (target < 0 || target > static_cast<int64_t>(size))
            return false; // the handler reports the bad jump
        out.code = CompiledStatement::JumpIfZero;
        out.expression = *expression;
        out.next = static_cast<uint32_t>(next);
        out.target = static_cast<uint32_t>(target);
        return true;
    }
    return false;
}

}
