# arrays: fill a Double array of 5 million elements and sum it, in a function.
#   PRINT "checksum " & total   (general format, 9 digits: 6.24999875E12)


def main():
    a = [0.0] * 5000000
    for i in range(5000000):
        a[i] = i * 0.5
    total = 0.0
    for i in range(5000000):
        total += a[i]
    print("checksum " + ("%.9G" % total).replace("E+", "E").replace("0E", "E").replace(".E", "E"))


main()
