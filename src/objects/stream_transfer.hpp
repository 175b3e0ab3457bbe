// Transfers between streams and the rest of the program: array elements
// (WriteArray, ReadArray), the array fields of structures, resources and
// other streams.
//
// Array elements travel as follows, the same in both directions:
//   numeric kinds    their stored bytes (1, 2, 4 or 8 bytes, little-endian)
//   String           a u32 length, then the bytes
//   FixedString      the declared length of bytes (padded with spaces)
//   Variant          a subtype byte, then 4 bytes (integer), 10 bytes (an
//                    extended real) or a u32 length and the bytes (string)
#pragma once

#include "objects/object_model.hpp"
#include "objects/streams.hpp"

namespace basalt {

enum class Direction : uint8_t { ToStream, FromStream };

Stream& stream_of_call(MemberCall&);

// WriteArray / ReadArray: reads the element reference and the count.
void transfer_array(MemberCall&, Stream&, Direction);
// The block transfer of a structure's array field.
void transfer_field_block(MemberCall&, Direction);
// Copies count bytes from the source's position (count 0: the whole source
// from its start). A source shorter than asked is a run-time error after the
// bytes it had were copied.
void copy_between(Stream& source, Stream& target, int64_t count);
// Writes the bytes of resource `number` at the stream's position.
void write_resource_bytes(Interpreter&, int32_t number, Stream&);

}
