# strings: short string building and comparison, in a function (see strings.bas).
#   IF LEN(s) < 100 THEN s = s & "x" ELSE s = ""
#   IF s < "xxxxxxxxxx" THEN n = n + 1          -> checksum 99009


def main():
    s = ""
    n = 0
    for i in range(1000000):
        if len(s) < 100:
            s += "x"
        else:
            s = ""
        if s < "xxxxxxxxxx":
            n += 1
    print("checksum " + str(n))


main()
