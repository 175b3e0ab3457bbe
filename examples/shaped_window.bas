# A round window: the program draws a disc on a white bitmap, saves it as a
# BMP file, and gives the form the shape of the picture's non-white pixels.
# Click the window to close it.
#
#   basalt asm examples/shaped_window.bas -o round.bin
#   basalt run --windowed round.bin
#
# env: BASALT_MODAL_CLOSE=200
# env: BASALT_WINDOW_DUMP={work}/dump
# expect: a round window of 200 x 200 pixels
# expect: closed with 2
# check: test -s {work}/dump/form0.png
.sub Paint
    object form.0.Circle(0, 0, 200, 200, 0x804000, 0xF0B060)
    object form.0.TextOut(58, 92, "Click to close", 0x402000, -1)
    endbody
.end

.sub Clicked
    object form.0.ModalResult(1)
    endbody
.end

    dim g.form.0
    dim g.bitmap.0
    object bitmap.0.Width(200)
    object bitmap.0.Height(200)
    object bitmap.0.FillRect(0, 0, 200, 200, 0xFFFFFF)
    object bitmap.0.Circle(0, 0, 200, 200, 0, 0)
    object bitmap.0.SaveToFile("round.bmp")
    object form.0.BorderStyle(0)
    object form.0.ClientWidth(200)
    object form.0.ClientHeight(200)
    object form.0.Color(0xFFFFFF)
    object form.0.Region("round.bmp", 0xFFFFFF)
    object form.0.OnPaint(Paint)
    object form.0.OnClick(Clicked)
    object form.0.Center
    print "a round window of " + NumToStr(form.0.Width) + " x " + NumToStr(form.0.Height) + " pixels"
    print "closed with " + NumToStr(form.0.ShowModal)
    end
