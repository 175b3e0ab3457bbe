# An embedded sound the program does not hold is a run-time error.
# exit: 1
# error: embedded sound 1 does not exist (the program holds 1 resources)
.resource a440 "tone8.wav"
    playresource 1, 1
    end
