# The primes below 100 with a sieve in a Byte array, printed ten to a line,
# and their sum from a function that walks the array.
# expect:  2 3 5 7 11 13 17 19 23 29
# expect:  31 37 41 43 47 53 59 61 67 71
# expect:  73 79 83 89 97
# expect: 25 primes, their sum is 1060
.global i long 0
.global j long 1
.global line string 0
.global count long 2
.const LIMIT 100

.sub SumOfPrimes
    dim l.long.0
    dim l.long.1
    let l.long.1 = 0
    for l.long.0 = 2 to p.long.0 step 1, summed
add_up:
    ifnot a.byte.0(l.long.0) = 0 goto skip
    let l.long.1 = l.long.1 + l.long.0
skip:
    next add_up
summed:
    result l.long.1
    endbody
.end

    dim i
    dim j
    dim line
    dim count
    dim array byte 0 (LIMIT)
    for i = 2 to LIMIT step 1, sieved
sieve:
    ifnot a.byte.0(i) = 0 goto next_number
    let line = line + " " + NumToStr(i)
    let count = count + 1
    ifnot count mod 10 = 0 goto cross_out
    print line
    let line = ""
cross_out:
    for j = i * i to LIMIT step i, next_number
mark:
    letelement a.byte.0(j) = 1
    next mark
next_number:
    next sieve
sieved:
    ifnot Length(line) > 0 goto total
    print line
total:
    print NumToStr(count) + " primes, their sum is " + NumToStr(UserFunctionCall(5 SumOfPrimes (long LIMIT)))
    end
