# Storing a number outside the 32-bit range into an integer kind is an error.
.global l long 0
# exit: 1
# error: does not fit a 32-bit integer
    dim l
    let l = 3000000000
    end
