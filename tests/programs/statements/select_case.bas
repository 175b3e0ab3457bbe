# SELECT CASE on numbers and strings with single values, conditions and
# ranges; string ranges compare bytes; every item is evaluated even after a
# match (the call counts them); nested SELECTs use their own index.
.global n long 0
.global t string 0
.global calls long 1
# expect: two or three
# expect: condition
# expect: else
# expect: B in A to C
# expect: b not in A to C
# expect: items evaluated: 3
# expect: inner 1 outer 2
.sub Count
    let calls = calls + 1
    result p.long.0
    endbody
.end
    dim n
    dim t
    dim calls
    let n = 3
    gosub classify
    let n = 50
    gosub classify
    let n = 7
    gosub classify
    let t = "B"
    gosub letters
    let t = "b"
    gosub letters
    # The first item matches; the other two are still evaluated.
    let calls = 0
    select 0, 5
    case UserFunctionCall(5 Count (long 5)), UserFunctionCall(5 Count (long 6)) to UserFunctionCall(5 Count (long 7)), skip_count
    print "items evaluated: " + NumToStr(calls)
skip_count:
    endselect
    select 0, 2
    case 2, outer_other
    select 1, 1
    case 1, inner_other
    print "inner 1 outer 2"
inner_other:
    endselect
outer_other:
    endselect
    end

classify:
    select 0, n
    case 1, 2 to 3, other_case
    print "two or three"
    goto classified
other_case:
    case when n > 10, else_case
    print "condition"
    goto classified
else_case:
    print "else"
classified:
    endselect
    gosubreturn

letters:
    select 0, t
    case "A" to "C", not_in_range
    print t + " in A to C"
    goto lettered
not_in_range:
    print t + " not in A to C"
lettered:
    endselect
    gosubreturn
