# arith: a numeric loop, with locals (see arith.bas).
#   a = a + 3 (integer); d = d + i * 0.5 (double), for i = 1 to 10000000
#   prints a, d and "checksum " & a  -> checksum 30000000


def fmt(x):
    if isinstance(x, int):
        return str(x)
    if x.is_integer():
        return str(int(x))
    return "%.9f" % x


def main():
    a = 0
    d = 0.0
    for i in range(1, 10000001):
        a += 3
        d += i * 0.5
    print(fmt(a))
    print(fmt(d))
    print("checksum " + fmt(a))


main()
