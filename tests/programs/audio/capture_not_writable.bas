# A capture file that cannot be written stops the program at the first sound:
# the user asked for a capture and would otherwise get none.
# env: BASALT_AUDIO_CAPTURE={work}/no/such/folder/capture.wav
# exit: 1
# expect: before
# error: cannot write the audio capture file
    print "before"
    sound 440, 1
    print "not reached"
    end
