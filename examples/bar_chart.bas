# A bar chart of a data file (label,value per line), drawn in the form's
# OnPaint handler: the bars follow the size of the window whenever it is
# painted. The form is shown modally; close it to end the program.
#
#   basalt asm examples/bar_chart.bas -o chart.bin
#   basalt run --windowed chart.bin examples/chart.txt
#
# For a run without a user, BASALT_MODAL_CLOSE closes the form after a time,
# and BASALT_WINDOW_DUMP saves what it showed.
# args: {here}/chart.txt
# env: BASALT_MODAL_CLOSE=300
# env: BASALT_WINDOW_DUMP={work}/dump
# expect: 6 bars, the largest 74
# expect: closed with 2
# check: test -s {work}/dump/form1.png
.global i long 0
.global n long 1
.global w long 2
.global h long 3
.global x long 4
.global top long 5
.global largest double 0

.sub Paint
    let w = form.1.ClientWidth
    let h = form.1.ClientHeight
    let n = stringlist.2.Count
    object form.1.Line(10, h - 30, w - 10, h - 30, 0)
    for i = 0 to n - 1 step 1, painted
bar:
    let x = 10 + i * (w - 20) / n
    let top = h - 30 - a.double.0(i) / largest * (h - 70)
    object form.1.FillRect(x + 6, top, x + (w - 20) / n - 6, h - 30, 0xC08040)
    object form.1.FrameRect(x + 6, top, x + (w - 20) / n - 6, h - 30, 0x603010)
    object form.1.TextOut(x + 6, h - 24, stringlist.2.Item(i), 0, -1)
    object form.1.TextOut(x + 6, top - 16, NumToStr(a.double.0(i)), 0x404040, -1)
    next bar
painted:
    endbody
.end

    dim i
    dim n
    dim w
    dim h
    dim x
    dim top
    dim largest
    dim g.form.1
    dim g.stringlist.2
    dim array double 0 (100)
    # List 0 holds the lines, list 1 the fields of one line, list 2 the labels
    # (their values at the same positions of array 0).
    object stringlist.0.LoadFromFile(ArgStr(1))
    for i = 0 to stringlist.0.Count - 1 step 1, loaded
read_line:
    object stringlist.1.Clear
    object stringlist.1.Split(stringlist.0.Item(i), ",")
    object stringlist.2.Add(stringlist.1.Item(0))
    letelement a.double.0(i) = StrToNum(stringlist.1.Item(1))
    ifnot a.double.0(i) > largest goto next_line
    let largest = a.double.0(i)
next_line:
    next read_line
loaded:
    print NumToStr(stringlist.2.Count) + " bars, the largest " + NumToStr(largest)
    object form.1.Caption("Sales by month")
    object form.1.ClientWidth(360)
    object form.1.ClientHeight(240)
    object form.1.Color(0xFFFFFF)
    object form.1.OnPaint(Paint)
    object form.1.Center
    print "closed with " + NumToStr(form.1.ShowModal)
    end
