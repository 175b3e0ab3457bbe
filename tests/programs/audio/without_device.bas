# Without a sound device (as on a test machine) sounds play as silence and
# the program goes on without a word on standard error; so it does when a
# file is missing, is not a WAV sound or is not a file at all.
# args: {here}/tone16.wav {here}/without_device.bas
# no-stderr
# expect: done
.resource a440 "tone8.wav"
    playsound ArgStr(1), 0
    playresource a440, 1 + 8
    playsound "missing.wav", 0
    playsound ArgStr(2), 1
    playsound "/dev/zero", 0
    sound 880, 2
    playsound "", 0
    print "done"
    end
