# Canvas operations on a bitmap through the byte code: rounding of
# coordinates (ties to even), Line painting both end points, FrameRect with
# swapped corners, Circle's brush rules, and BMP files saved and loaded.
# expect: 255 255 16777215
# expect: -1 -1
# expect: 16711680 16777215
# expect: 65280 16777215
# expect: 20 10 6
# expect: 0
    dim g.bitmap.1
    object bitmap.1.Width(20)
    object bitmap.1.Height(10)
    object bitmap.1.FillRect(0, 0, 20, 10, 0xFFFFFF)
    object bitmap.1.Line(0, 0, 0, 0, 255)
    object bitmap.1.PSet(2.5, 3.5, 255)
    print NumToStr(bitmap.1.Pixel(0, 0)) + " " + NumToStr(bitmap.1.Pixel(2, 4)) + " " + NumToStr(bitmap.1.Pixel(3, 4))
    object bitmap.1.FrameRect(10, 1, 5, 6, 0)
    print NumToStr(bitmap.1.Pixel(5, 1) = 0) + " " + NumToStr(bitmap.1.Pixel(10, 1) = 16777215)
    object bitmap.1.Circle(12, 2, 19, 9, 0xFF0000, -1)
    print NumToStr(bitmap.1.Pixel(12, 5)) + " " + NumToStr(bitmap.1.Pixel(15, 5))
    object bitmap.1.Circle(12, 2, 19, 9, 0xFF0000, 0xFF00)
    print NumToStr(bitmap.1.Pixel(15, 5)) + " " + NumToStr(bitmap.1.Pixel(19, 5))
    object bitmap.1.SaveToFile("copy.bmp")
    dim g.bitmap.2
    object bitmap.2.LoadFromFile("copy.bmp")
    print NumToStr(bitmap.2.Width) + " " + NumToStr(bitmap.2.Height) + " " + NumToStr(bitmap.2.PixelFormat)
    print bitmap.2.Empty
    end
