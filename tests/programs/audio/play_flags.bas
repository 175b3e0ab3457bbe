# A synchronous sound from a file (16-bit stereo, 11,025 Hz), then an
# embedded sound (8-bit mono, 8,000 Hz, 0.25 s) looping asynchronously while
# the program waits a second, stopped by an empty name. The capture holds
# each where it played: the loop still sounds long after its one pass.
# args: {here}/tone16.wav
# env: BASALT_AUDIO_CAPTURE={work}/capture.wav
# no-stderr
# expect: done
# check: python3 {tests}/wav_check.py capture.wav length 1.6 2.0 freq 0.02 0.15 950 1050 freq 0.3 0.2 430 450 freq 0.9 0.2 430 450 silence 1.35 0.25
.resource a440 "tone8.wav"
    playsound ArgStr(1), 0
    playresource a440, 1 + 8
    sound 0, 18
    playsound "", 0
    sound 0, 9
    print "done"
    end
