# The first array of structures starts at store index 51 however few single
# structures exist; one declared with 10 elements places 11 structures (51 to
# 61), so element k is structure 51 + k. The next array follows the last
# structure; its elements are laid out row by row. Element subscripts are read
# exactly as counted: none names the first structure of the run.
# expect: 5
# expect: 5
# expect: 7
# expect: 12
# expect: -1
# expect: 0
# expect: 9
# expect: 4
    structure declare s.0 (long)
    structure declare s.2 (long)
    structure declare array 0 (9) (long, double)
    structure s.51.long.0 = 5
    print sa.0.long.0(0)
    print sa.0.long.0()
    structureelement sa.0.long.0(10) = 7
    print s.61.long.0
    print StructSize(s.61)
    print StructAddress(61) = StructElementAddress(sa.0(10))
    print StructSize(s.50)
    structure declare array 1 (1 to 2, 0 to 2) (long)
    structureelement sa.1.long.0(2, 1) = 9
    print s.66.long.0
    print StructSize(sa.1())
    end
