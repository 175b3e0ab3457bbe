// The chunk scan of a payload: subroutine chunks, resources, the DATA area and
// the start of the main code, and the malformed payloads that are refused.
#include "loader/payload.hpp"

#include <gtest/gtest.h>

using namespace basalt;

namespace {

using Bytes = std::vector<uint8_t>;

void u32(Bytes& b, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        b.push_back(static_cast<uint8_t>(v >> shift));
}

Bytes code_chunk(size_t body)
{
    Bytes b{10};
    u32(b, static_cast<uint32_t>(body + 4));
    b.insert(b.end(), body, 34);
    return b;
}

Bytes resource(size_t size)
{
    Bytes b{18};
    u32(b, static_cast<uint32_t>(size));
    b.insert(b.end(), size, 0xAB);
    return b;
}

Bytes final_block(uint8_t tag, size_t data)
{
    Bytes b{tag};
    u32(b, static_cast<uint32_t>(data + 4));
    b.insert(b.end(), data, 2);
    return b;
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

}

TEST(Loader, IndexesChunksInOrder)
{
    RuntimeState state;
    const Bytes payload = join({code_chunk(3), code_chunk(0), resource(2), resource(0), resource(5),
                                final_block(30, 6), Bytes{34, 34, 34, 34, 34}});
    const size_t main_start = load_payload(state, payload);
    ASSERT_EQ(state.resource_count, 3);
    EXPECT_EQ(state.resource_table[0], 14u); // the length field of the first resource
    EXPECT_EQ(state.resource_table[1], 21u);
    EXPECT_EQ(state.resource_table[2], 26u);
    EXPECT_EQ(state.data_start, 40u);
    EXPECT_EQ(state.data_pointer, 40u);
    EXPECT_EQ(main_start, 46u);
}

TEST(Loader, FinalBlockForms)
{
    {
        // No chunks at all, and an empty DATA area: the main code follows the
        // length field.
        RuntimeState state;
        EXPECT_EQ(load_payload(state, join({final_block(30, 0), Bytes{34}})), 5u);
        EXPECT_EQ(state.resource_count, 0);
    }
    {
        // A final block tagged 10 is read as one more subroutine chunk; the
        // block after it is the final one.
        RuntimeState state;
        const size_t main_start = load_payload(state, join({final_block(10, 2), final_block(0, 1), Bytes{34}}));
        EXPECT_EQ(state.data_start, 12u);
        EXPECT_EQ(main_start, 13u);
    }
}

TEST(Loader, MalformedPayloadsAreRefused)
{
    struct Case {
        const char* what;
        Bytes payload;
    } cases[] = {
        {"empty", Bytes{}},
        {"truncated length", Bytes{10, 1, 2}},
        {"subroutine chunk past the end", join({Bytes{10}, Bytes{100, 0, 0, 0}, final_block(30, 0)})},
        {"resource past the end", join({Bytes{18}, Bytes{100, 0, 0, 0}})},
        {"DATA area past the end", Bytes{30, 50, 0, 0, 0}},
        {"final block shorter than its length field", Bytes{30, 2, 0, 0, 0, 34}},
        {"no final block", code_chunk(2)},
    };
    for (const auto& c : cases) {
        RuntimeState state;
        EXPECT_THROW(load_payload(state, c.payload), PayloadError) << c.what;
    }
    Bytes many;
    for (int i = 0; i < 202; ++i) {
        const Bytes r = resource(0);
        many.insert(many.end(), r.begin(), r.end());
    }
    const Bytes last = final_block(30, 0);
    many.insert(many.end(), last.begin(), last.end());
    RuntimeState state;
    EXPECT_THROW(load_payload(state, many), PayloadError);
}
