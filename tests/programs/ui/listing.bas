# The windowing members with compound operands assemble and list back to the
# same bytes (the statements are jumped over: only the encoding is checked).
# expect: listed
    goto over
    object form.1.Region("round.bmp", 0xFFFFFF)
    object form.1.Region(resource(0), 0)
    object bitmap.1.StretchDraw(rect.2, bitmap.0.Itself)
    object form.1.CopyRect(rect.1, bitmap.2, rect.2)
    object paintbox.1.CopyRect(rect.1, paintbox.a0(1), p.rect.2)
    object form.1.TextOutClipped(rect.1, 1, 2, "x", 0, -1)
    object form.1.FontSize(12)
    object form.1.AddBorderIcons(1, 2)
    object font.0.RemoveFontStyles(0, 3)
    object paintbox.0.Draw(1, 2, bitmap.3.Itself)
over:
    print "listed"
    end
