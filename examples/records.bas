# Records: an array of structures holding a name and a score, filled from a
# list, ranked by a subroutine that receives each record by reference, and
# the best one copied into a structure of its own.
# expect: Ada    91 excellent
# expect: Brian  78 good
# expect: Chen   64 passed
# expect: best: Ada    91
.global i long 0
.global best long 1

.sub Rank
    select 0, p.29.0.long.1
    case 90 to 100, good
    print p.29.0.fixstr.0 + " " + NumToStr(p.29.0.long.1) + " excellent"
    goto ranked
good:
    case 70 to 89, fair
    print p.29.0.fixstr.0 + " " + NumToStr(p.29.0.long.1) + " good"
    goto ranked
fair:
    print p.29.0.fixstr.0 + " " + NumToStr(p.29.0.long.1) + " passed"
ranked:
    endselect
    endbody
.end

    dim i
    dim best
    # Each record: a name of 6 characters and a score.
    structure declare array 0 (2) (fixstr * 6, long)
    structure declare s.0 (fixstr * 6, long)
    structureelement sa.0.fixstr.0(0) = "Ada"
    structureelement sa.0.long.1(0) = 91
    structureelement sa.0.fixstr.0(1) = "Brian"
    structureelement sa.0.long.1(1) = 78
    structureelement sa.0.fixstr.0(2) = "Chen"
    structureelement sa.0.long.1(2) = 64
    let best = 0
    for i = 0 to 2 step 1, done
each:
    call Rank (ref sa.0(i))
    ifnot sa.0.long.1(i) > sa.0.long.1(best) goto not_better
    let best = i
not_better:
    next each
done:
    structurecopy s.0 = sa.0(best)
    print "best: " + s.0.fixstr.0 + " " + NumToStr(s.0.long.1)
    end
