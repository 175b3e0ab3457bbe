# calls: a loop of calls of a function that updates a list passed to it
# (Python's by-reference argument) from a number passed by value.


def accumulate(t, n):
    t[0] = (t[0] + n) & 1048575
    t[1] = t[1] ^ n


def main():
    t = [0, 0]
    for i in range(1, 3000001):
        accumulate(t, i)
    print("checksum %d %d" % (t[0], t[1]))


main()
