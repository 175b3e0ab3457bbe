# sort_doubles: one million random doubles from the runtime's generator
# (seed := seed * 134775813 + 1 mod 2^32, value seed / 2^32), sorted with
# sorted().


def main():
    seed = 0
    a = []
    for _ in range(1000000):
        seed = (seed * 134775813 + 1) & 0xFFFFFFFF
        a.append(seed / 4294967296.0)
    a = sorted(a)
    total = int(a[0] * 100000000) + int(a[499999] * 100000000) + int(a[999999] * 100000000)
    print("checksum %d" % total)


main()
