# matrix: a 400 x 400 list of rows, filled once and then read ten times by
# rows and by columns at once; rows hoisted into locals.


def main():
    n = 400
    a = [[(i * j) % 17 for j in range(n)] for i in range(n)]
    total = 0
    for r in range(10):
        for i in range(n):
            ai = a[i]
            for j in range(n):
                total += ai[j] * a[j][i]
    print("checksum %d" % total)


main()
