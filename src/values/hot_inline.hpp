// BASALT_HOT_INLINE: a small function of the interpreter's hot paths, always
// inlined into its callers in optimised builds. Unoptimised builds call it
// instead: there every inlined copy would keep stack slots of its own, and
// the frames of the expression runners, which recursion stacks up, would grow
// with each.
#pragma once

#if defined(__OPTIMIZE__)
#define BASALT_HOT_INLINE [[gnu::always_inline]] inline
#else
#define BASALT_HOT_INLINE inline
#endif
