# arith: numeric loop on global variables.
#
#   a = 0            (integer)
#   d = 0.0          (double)
#   FOR i = 1 TO 10000000
#       a = a + 3
#       d = d + i * 0.5
#   NEXT
#   PRINT a          -> 30000000
#   PRINT d          -> 25000002500000
#   PRINT "checksum " & a   -> checksum 30000000
#
# Numbers print like Basalt's PRINT: an integral value as a plain integer,
# any other value as fixed with 9 decimals (%.9f). Every partial sum of d is
# a multiple of 0.5 below 2^52, so d is exact in all three languages.
# The loop runs at module level so a, d and i are globals, as in the others.


def fmt(x):
    if isinstance(x, int):
        return str(x)
    if x.is_integer():
        return str(int(x))
    return "%.9f" % x


a = 0
d = 0.0
for i in range(1, 10000001):
    a = a + 3
    d = d + i * 0.5
print(fmt(a))
print(fmt(d))
print("checksum " + fmt(a))
