# A structure's array field reaches the callee as the address of the backing
# array's data: the callee reads the elements and its changes are in the
# array afterwards; the field reads as before the call.
# expect: 10
# expect: 2 4 6 8
# expect: 7
    structure declare array 0 (2) (long, array long 1 (3))
    structureelement sa.0.long.0(1) = 4
    structureelement sa.0.18.1(1)(0) = 1
    structureelement sa.0.18.1(1)(1) = 2
    structureelement sa.0.18.1(1)(2) = 3
    structureelement sa.0.18.1(1)(3) = 4
    print DllFunctionCall(long long "libbasalt_test.so" "tl_sum_array_field" (long StructElementAddress(sa.0(1))))
    print NumToStr(sa.0.18.1(1)(0)) + " " + NumToStr(sa.0.18.1(1)(1)) + " " + NumToStr(sa.0.18.1(1)(2)) + " " + NumToStr(sa.0.18.1(1)(3))
    structureelement sa.0.18.1(1)(0) = 7
    print sa.0.18.1(1)(0)
    end
