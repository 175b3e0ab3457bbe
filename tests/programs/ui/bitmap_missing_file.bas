# An error raised inside the windowing module (a bitmap file that cannot be
# opened) reaches the runtime as a run-time error like any other.
# expect: before
# exit: 1
# error: cannot open the bitmap file '/nonexistent/missing.bmp'
    dim g.bitmap.1
    print "before"
    object bitmap.1.LoadFromFile("/nonexistent/missing.bmp")
    print "after"
    end
