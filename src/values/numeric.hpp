// Number conversions shared by every statement and operator: Round and Trunc to
// signed 32 bits, and the floating-point fault checks. Faults that the hardware
// would raise on the original platform are run-time errors here.
#pragma once

#include "values/hot_inline.hpp"
#include "values/runtime_error.hpp"

#include <cmath>
#include <cstdint>

// The processor's conversions in optimised builds only: unoptimised builds
// keep stack slots for every inlined copy of an intrinsic, and the frames of
// the expression runners, which recursion stacks up, would grow with each.
#if defined(__SSE2__) && defined(__x86_64__) && defined(__OPTIMIZE__)
#define BASALT_CONVERT_BY_PROCESSOR 1
#include <emmintrin.h>
#endif

namespace basalt {

[[noreturn]] void raise_out_of_range(double value);
[[noreturn]] void raise_float_fault(double a, double b, double result, const char* operation);

// Round to the nearest integer, ties to even (always inlined in optimised
// builds: the link-time inliner left it a call in the scalar runners).
BASALT_HOT_INLINE int32_t round32(double x)
{
#if defined(BASALT_CONVERT_BY_PROCESSOR)
    // The processor's conversion rounds in the default rounding mode (to
    // nearest, ties to even); NaN and magnitudes beyond 64 bits give INT64_MIN,
    // which the range check rejects like every value outside 32 bits.
    const int64_t rounded = _mm_cvtsd_si64(_mm_set_sd(x));
    if (static_cast<uint64_t>(rounded) + 0x80000000u > 0xFFFFFFFFu) [[unlikely]]
        raise_out_of_range(x);
    return static_cast<int32_t>(rounded);
#else
    if (!(x >= -2147483648.5 && x < 2147483647.5)) [[unlikely]]
        raise_out_of_range(x);
    // Adding and taking away 1.5 × 2^52 leaves x rounded to an integer in the
    // default rounding mode (to nearest, ties to even), without a library call.
    constexpr double kShift = 6755399441055744.0;
    return static_cast<int32_t>((x + kShift) - kShift);
#endif
}

// Drop the fraction, toward zero.
[[gnu::always_inline]] inline int32_t trunc32(double x)
{
#if defined(BASALT_CONVERT_BY_PROCESSOR)
    // As round32, with the truncating conversion.
    const int64_t truncated = _mm_cvttsd_si64(_mm_set_sd(x));
    if (static_cast<uint64_t>(truncated) + 0x80000000u > 0xFFFFFFFFu) [[unlikely]]
        raise_out_of_range(x);
    return static_cast<int32_t>(truncated);
#else
    if (!(x > -2147483649.0 && x < 2147483648.0)) [[unlikely]]
        raise_out_of_range(x);
    return static_cast<int32_t>(x);
#endif
}

// A result that is not finite although its operands were is an overflow, a
// division by zero or an invalid operation.
BASALT_HOT_INLINE double checked(double result, double a, double b, const char* operation)
{
    if (!std::isfinite(result)) [[unlikely]]
        raise_float_fault(a, b, result, operation);
    return result;
}

}
