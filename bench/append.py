# append: text built from two-byte pieces, 500,000 at top level and 500,000
# in a function, the way Python builds text: a list and str.join.


def build_local():
    pieces = []
    for i in range(500000):
        pieces.append("cd")
    return len("".join(pieces))


def main():
    parts = []
    for i in range(500000):
        parts.append("ab")
    s = "".join(parts)
    print("checksum %d" % (len(s) + build_local()))


main()
