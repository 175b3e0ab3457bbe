# A form with a paint box: messages processed paint the form (erased to its
# colour, then OnPaint) and the paint box; drawing outside OnPaint shows at
# once and stays until the next paint; the dump setting saves the form.
# env: BASALT_WINDOW_DUMP={work}/dump
# expect: form paint
# expect: box paint
# expect: 255 16777215 16711680
# expect: 65280
# expect: form paint
# expect: box paint
# expect: 16777215
# expect: 100 60
# check: test -s {work}/dump/form1.png
.sub FormPaint
    object form.1.FillRect(0, 0, 10, 10, 255)
    print "form paint"
    endbody
.end
.sub BoxPaint
    object paintbox.1.Line(0, 0, 9, 0, 0xFF0000)
    print "box paint"
    endbody
.end
    dim g.form.1
    dim g.paintbox.1
    object form.1.ClientWidth(100)
    object form.1.ClientHeight(60)
    object form.1.Color(0xFFFFFF)
    object form.1.OnPaint(FormPaint)
    object paintbox.1.Parent(form.1)
    object paintbox.1.Left(50)
    object paintbox.1.Width(50)
    object paintbox.1.Height(50)
    object paintbox.1.OnPaint(BoxPaint)
    object form.1.Show
    doevents
    print NumToStr(form.1.Pixel(5, 5)) + " " + NumToStr(form.1.Pixel(20, 20)) + " " + NumToStr(paintbox.1.Pixel(9, 0))
    object form.1.PSet(20, 20, 0xFF00)
    doevents
    print form.1.Pixel(20, 20)
    object form.1.Repaint
    print form.1.Pixel(20, 20)
    print NumToStr(form.1.ClientWidth) + " " + NumToStr(form.1.ClientHeight)
    end
