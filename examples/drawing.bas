# A small drawing program: drag with the left mouse button on the white paint
# box to draw, with the right button to draw in red; a click with the middle
# button clears the box. The form is shown modally; close it to end.
#
#   basalt asm examples/drawing.bas -o drawing.bin
#   basalt run --windowed drawing.bin
#
# env: BASALT_MODAL_CLOSE=200
# expect: Draw with the mouse; close the window to end.
# expect: closed with 2
.global drawing long 0
.global lastx long 1
.global lasty long 2
.global colour long 3

.sub Down
    # Parameters: button, x, y, shift code, sender.
    let drawing = 1
    let lastx = p.double.1
    let lasty = p.double.2
    let colour = 0
    ifnot p.double.0 = 1 goto not_right
    let colour = 0x0000FF
not_right:
    ifnot p.double.0 = 2 goto done
    let drawing = 0
    object paintbox.0.FillRect(0, 0, paintbox.0.Width, paintbox.0.Height, 0xFFFFFF)
done:
    endbody
.end

.sub Move
    # Parameters: x, y, shift code, sender.
    ifnot drawing goto idle
    object paintbox.0.Line(lastx, lasty, p.double.0, p.double.1, colour)
    let lastx = p.double.0
    let lasty = p.double.1
idle:
    endbody
.end

.sub Up
    let drawing = 0
    endbody
.end

.sub Paint
    object paintbox.0.FillRect(0, 0, paintbox.0.Width, paintbox.0.Height, 0xFFFFFF)
    object paintbox.0.TextOut(6, 6, "Draw here", 0x808080, -1)
    endbody
.end

    dim drawing
    dim lastx
    dim lasty
    dim colour
    dim g.form.0
    dim g.paintbox.0
    object form.0.Caption("Drawing")
    object form.0.ClientWidth(420)
    object form.0.ClientHeight(300)
    object paintbox.0.Parent(form.0)
    object paintbox.0.Left(10)
    object paintbox.0.Top(10)
    object paintbox.0.Width(400)
    object paintbox.0.Height(280)
    object paintbox.0.Cursor(-3)
    object paintbox.0.OnPaint(Paint)
    object paintbox.0.OnMouseDown(Down)
    object paintbox.0.OnMouseMove(Move)
    object paintbox.0.OnMouseUp(Up)
    object form.0.Center
    print "Draw with the mouse; close the window to end."
    print "closed with " + NumToStr(form.0.ShowModal)
    end
