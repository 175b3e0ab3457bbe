# Rectangle and notification-icon records: fields written and read back; the
# tip is cut to 63 characters; DIM of a record sets its size and id.
# expect: 1 -2 3 4
# expect: 88 4194304 7
# expect: 63 abc
    object rect.50.Left(1)
    object rect.50.Top(-2)
    object rect.50.Right(3)
    object rect.50.Bottom(4)
    print NumToStr(rect.50.Left) + " " + NumToStr(rect.50.Top) + " " + NumToStr(rect.50.Right) + " " + NumToStr(rect.50.Bottom)
    dim g.notifyicon.2
    object notifyicon.2.CallbackMessage(7)
    print NumToStr(notifyicon.2.Size) + " " + NumToStr(notifyicon.2.Id) + " " + NumToStr(notifyicon.2.CallbackMessage)
    object notifyicon.2.Tip("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz")
    print NumToStr(Length(notifyicon.2.Tip)) + " " + LeftStr(notifyicon.2.Tip, 3)
