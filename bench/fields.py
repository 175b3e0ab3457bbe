# fields: reading and writing the fields of a record (a class with slots) in a
# loop.


class Record:
    __slots__ = ("x", "y", "z")

    def __init__(self):
        self.x = 0
        self.y = 0
        self.z = 0.0


def main():
    p = Record()
    for i in range(1, 3000001):
        p.x = (p.x + i) & 1048575
        p.y = p.y + 1
        p.z = p.z + (p.x & 255)
    print("checksum %d %d" % (p.x + p.y, int(p.z)))


main()
