# matrix: a two-dimensional Long array of 400 x 400, filled once and then read
# ten times by rows and by columns at once (see matrix.lua).
.global i long 0
.global j long 1
.global r long 2
.global total double 0
    dim i
    dim j
    dim r
    dim total
    dim array long 0 (399, 399)
    for i = 0 to 399 step 1, filled
fill_rows:
    for j = 0 to 399 step 1, fill_next
fill_cells:
    letelement a.long.0(i, j) = (i * j) mod 17
    next fill_cells
fill_next:
    next fill_rows
filled:
    for r = 1 to 10 step 1, done
passes:
    for i = 0 to 399 step 1, pass_next
rows:
    for j = 0 to 399 step 1, row_next
cells:
    let total = total + a.long.0(i, j) * a.long.0(j, i)
    next cells
row_next:
    next rows
pass_next:
    next passes
done:
    print "checksum " + NumToStr(total)
    end
