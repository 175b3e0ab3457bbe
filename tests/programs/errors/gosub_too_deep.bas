# GOSUB nesting is limited to 101 levels.
# exit: 1
# error: GOSUB nested more than 101 levels deep
again:
    gosub again
    end
