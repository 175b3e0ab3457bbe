# arrays: fill a Double array of 5 million elements and sum it.
#   DIM a(4999999) AS DOUBLE
#   FOR i = 0 TO 4999999: a(i) = i * 0.5: NEXT
#   FOR i = 0 TO 4999999: total = total + a(i): NEXT
#   PRINT "checksum " & total   (general format, 9 digits: 6.24999875E12)
a = [0.0] * 5000000
total = 0.0
for i in range(5000000):
    a[i] = i * 0.5
for i in range(5000000):
    total = total + a[i]
print("checksum " + ("%.9G" % total).replace("E+", "E").replace("0E", "E").replace(".E", "E"))
