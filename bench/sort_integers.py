# sort_integers: one million integers already in ascending order, sorted with
# sorted().


def main():
    a = list(range(1000000))
    a = sorted(a)
    print("checksum %d" % (a[0] + a[500000] + a[999999]))


main()
