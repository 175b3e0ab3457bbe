# sort_strings: 200,000 strings "k" + a random number below a billion from the
# runtime's generator (seed := seed * 134775813 + 1 mod 2^32, number the high
# 32 bits of seed * 10^9), sorted with sorted() (byte order: ASCII text).


def main():
    seed = 0
    a = []
    for _ in range(200000):
        seed = (seed * 134775813 + 1) & 0xFFFFFFFF
        a.append("k%d" % ((seed * 1000000000) >> 32))
    a = sorted(a)
    print("checksum " + a[0] + " " + a[100000] + " " + a[199999])


main()
