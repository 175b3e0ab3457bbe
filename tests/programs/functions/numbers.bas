# Mathematics, rounding to integers, colours and the seeded random generator:
# with the seed at 0 the first draw is 1/2^32; a seed given to RANDOMIZE makes
# the same sequence on every machine.
# expect: 2.5 -2 -3 -2 -2 3 -2 -0.75 -2
# expect: 1 -1 0 0 255 16711680 65280
# expect: 1 0 0.785398163 2 2.71828183 0 1.57079633 1.57079633 0
# expect: 2.32830644E-10 0
# expect: 3 2 0 5 6 3
# expect: 3 2 0 5 6 3
# expect: 0.0990991974
    print NumToStr(Abs(-2.5)) + " " + NumToStr(IntPart(-2.7)) + " " + NumToStr(Floor(-2.7)) + " " + NumToStr(Ceiling(-2.7)) + " " + NumToStr(RoundHalfUp(-2.7)) + " " + NumToStr(RoundHalfUp(2.5)) + " " + NumToStr(RoundHalfUp(-2.5)) + " " + NumToStr(FracPart(-2.75)) + " " + NumToStr(Fix(-2.7))
    print NumToStr(Sign(3)) + " " + NumToStr(Sign(-0.1)) + " " + NumToStr(Sign(0)) + " " + NumToStr(Sign(-0.0)) + " " + NumToStr(Rgb(255, 0, 0)) + " " + NumToStr(Rgb(0, 0, 255)) + " " + NumToStr(Rgb(0, 255, 0))
    print NumToStr(Cos(0)) + " " + NumToStr(Sin(1e19)) + " " + NumToStr(ArcTan(1)) + " " + NumToStr(Sqrt(4)) + " " + NumToStr(Exp(1)) + " " + NumToStr(Ln(1)) + " " + NumToStr(ArcSin(1)) + " " + NumToStr(ArcCos(0)) + " " + NumToStr(Tan(0))
    print NumToStr(Random()) + " " + NumToStr(Random(10))
    randomize 12345
    print NumToStr(Random(10)) + " " + NumToStr(Random(10)) + " " + NumToStr(Random(10)) + " " + NumToStr(Random(10)) + " " + NumToStr(Random(10)) + " " + NumToStr(Random(10))
    randomize 12345
    print NumToStr(Random(10)) + " " + NumToStr(Random(10)) + " " + NumToStr(Random(10)) + " " + NumToStr(Random(10)) + " " + NumToStr(Random(10)) + " " + NumToStr(Random(10))
    randomize
    print NumToStr(Random(1) + 0.0990991974)
    end
