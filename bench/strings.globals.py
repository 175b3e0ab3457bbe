# strings: short string building and comparison on global variables.
#
#   s = ""           (string)
#   n = 0            (integer)
#   FOR i = 1 TO 1000000
#       IF LEN(s) < 100 THEN s = s & "x" ELSE s = ""
#       IF s < "xxxxxxxxxx" THEN n = n + 1
#   NEXT
#   PRINT "checksum " & n   -> checksum 99009
#
# s only ever holds x's, so the comparison (byte-wise, lexicographic) holds
# exactly when s is shorter than ten characters. s cycles through lengths
# 1..100, 0 (101 iterations, 10 hits each); 9900 full cycles and then
# lengths 1..100 once more give n = 99000 + 9 = 99009.
# The loop runs at module level so s, n and i are globals, as in the others.

s = ""
n = 0
for i in range(1, 1000001):
    if len(s) < 100:
        s = s + "x"
    else:
        s = ""
    if s < "xxxxxxxxxx":
        n = n + 1
print("checksum " + str(n))
