// A shared library of our own for the library-call tests: functions over every
// argument and result type, strings and structures filled by the callee, a
// caller of callbacks, and functions that crash on purpose.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string g_record;

}

extern "C" {

int tl_add(int a, int b) { return a + b; }

// 0xFFFFFFFF whatever it is given.
unsigned tl_all_ones() { return 0xFFFFFFFFu; }

int tl_forty_thousand() { return 40000; }

double tl_multiply(double a, double b) { return a * b; }

double tl_half(int x) { return x / 2.0; }

// The bits of a single-precision argument.
unsigned tl_single_bits(float value)
{
    unsigned bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Records every argument type of a long list; tl_record_text gives the text.
int tl_record(unsigned char b, short s, int i, unsigned short w, int l, float f, float d, const char* text)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%u %d %d %u %d %g %g %s", b, s, i, w, l, f, d, text);
    g_record = buffer;
    return static_cast<int>(g_record.size());
}

const char* tl_record_text() { return g_record.c_str(); }

const char* tl_null_text() { return nullptr; }

// Fills a text in place with A, B, C, ... up to its terminator.
int tl_fill(char* text)
{
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('A' + i % 26);
    return static_cast<int>(length);
}

// A rectangle record (left, top, right, bottom): gives the sum of what it held
// and fills it with 10, 20, 30, 40.
int tl_fill_rect(int32_t* rect)
{
    const int sum = rect[0] + rect[1] + rect[2] + rect[3];
    rect[0] = 10;
    rect[1] = 20;
    rect[2] = 30;
    rect[3] = 40;
    return sum;
}

// Calls `entry` `times` times with `count` int arguments (-1, 2, -3, 4, -5, 6)
// and gives the sum of its results.
int tl_invoke(void* entry, int count, int times)
{
    int sum = 0;
    for (int t = 0; t < times; ++t) {
        switch (count) {
        case 0: sum += reinterpret_cast<int (*)()>(entry)(); break;
        case 1: sum += reinterpret_cast<int (*)(int)>(entry)(-1); break;
        case 2: sum += reinterpret_cast<int (*)(int, int)>(entry)(-1, 2); break;
        case 3: sum += reinterpret_cast<int (*)(int, int, int)>(entry)(-1, 2, -3); break;
        case 4: sum += reinterpret_cast<int (*)(int, int, int, int)>(entry)(-1, 2, -3, 4); break;
        case 5: sum += reinterpret_cast<int (*)(int, int, int, int, int)>(entry)(-1, 2, -3, 4, -5); break;
        case 6: sum += reinterpret_cast<int (*)(int, int, int, int, int, int)>(entry)(-1, 2, -3, 4, -5, 6); break;
        default: break;
        }
    }
    return sum;
}

// Crashes: 0 by writing through a null pointer, 1 by an integer division by zero.
int tl_crash(int how)
{
    if (how == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        return 0;
    }
    volatile int numerator = 7;
    volatile int zero = 0;
    return numerator / zero;
}

}

extern "C" {

// A record of a count and the 32-bit address of that many ints (an array
// field): gives their sum and doubles each.
int tl_sum_array_field(const int32_t* record)
{
    const int32_t count = record[0];
    auto* values = reinterpret_cast<int32_t*>(static_cast<uintptr_t>(static_cast<uint32_t>(record[1])));
    int sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum += values[i];
        values[i] *= 2;
    }
    return sum;
}

}
