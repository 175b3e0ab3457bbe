# text: build a text of about 1 MB line by line, then search, cut, count and
# replace in it, ten rounds (see text.py for the same work).
.global text string 0
.global line string 1
.global replaced string 2
.global piece string 3
.global n double 0
.global i long 0
.global r long 1
.global j long 2
.global start long 3
    dim text
    dim line
    dim replaced
    dim piece
    dim n
    dim i
    dim r
    dim j
    dim start
    for i = 1 to 20000 step 1, built
build:
    let line = "line " + NumToStr(i) + ": the quick brown fox jumps over the lazy dog\n"
    let text = text + line
    next build
built:
    let n = Length(text)
    for r = 1 to 10 step 1, done
round:
    let n = n + CountOf(text, "fox")
    let replaced = ReplaceAll(text, "dog", "cat")
    let n = n + CountOf(replaced, "cat") + CountOf(replaced, "dog")
    let n = n + FindStr(text, "line 12345:", 0)
    let n = n + FindStrLast(text, "line 1", 0)
    let n = n + CountOf(UpperStr(MidStr(text, 1000 * r, 5000)), "FOX")
    for j = 1 to 200 step 1, cut
cuts:
    let start = j * 4000 + r
    let piece = MidStr(text, start, 20)
    let n = n + Length(TrimLeft(TrimRight(piece))) + FindStr(piece, "o", 0)
    next cuts
cut:
    next round
done:
    print "checksum " + FormatNum(n, 2, 18, 0)
    end
