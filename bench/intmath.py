# intmath: integer arithmetic (%, //, &, |, comparisons) on local integers.
#   a = (a * 31 + i) MOD 65521; b = (i \ 3) AND 1023
#   IF a > b THEN c = c + 1
#   d = ((d + (a AND b)) OR 1) AND 65535


def main():
    a = b = c = d = 0
    for i in range(1, 5000001):
        a = (a * 31 + i) % 65521
        b = (i // 3) & 1023
        if a > b:
            c += 1
        d = ((d + (a & b)) | 1) & 65535
    print("checksum %d %d %d" % (a, c, d))


main()
