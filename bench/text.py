# text: build a text of about 1 MB line by line, then search, cut, count and
# replace in it, ten rounds (see text.bas for the same work).


def main():
    lines = []
    for i in range(1, 20001):
        lines.append("line " + str(i) + ": the quick brown fox jumps over the lazy dog\n")
    text = "".join(lines)
    n = len(text)
    for r in range(1, 11):
        n += text.count("fox")
        replaced = text.replace("dog", "cat")
        n += replaced.count("cat") + replaced.count("dog")
        n += text.find("line 12345:") + 1
        n += text.rfind("line 1") + 1
        n += text[1000 * r - 1:1000 * r - 1 + 5000].upper().count("FOX")
        for j in range(1, 201):
            start = j * 4000 + r - 1
            piece = text[start:start + 20]
            n += len(piece.strip(" ")) + piece.find("o") + 1
    print("checksum " + str(n))


main()
