/*
 * Builds the messages for CodeStream's two fatal cases, a read running past the payload's end and
 * a relative jump landing outside it, and throws each as a PayloadError.
 */
#include "loader/code_stream.hpp"

#include <cstdio>

namespace basalt {

void CodeStream::overrun(size_t wanted) const
{
    char text[160];
    std::snprintf(text, sizeof text, "read of %zu byte%s at position %zu runs past the end of the program (size %zu)",
                  wanted, wanted == 1 ? "" : "s", m_pos, m_bytes.size());
    throw PayloadError(text);
}

void CodeStream::jump_outside(int64_t target) const
{
    char text[160];
    std::snprintf(text, sizeof text, "jump from position %zu to %lld lands outside the program (size %zu)", m_pos,
                  static_cast<long long>(target), m_bytes.size());
    throw PayloadError(text);
}

}
