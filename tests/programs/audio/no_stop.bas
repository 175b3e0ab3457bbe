# The no-stop flag refuses a new sound while one plays and is no obstacle
# when none plays; a new sound ends a looping one for good.
# args: {here}/tone16.wav
# env: BASALT_AUDIO_CAPTURE={work}/capture.wav
# no-stderr
# check: python3 {tests}/wav_check.py capture.wav freq 0.05 0.35 430 450 freq 0.52 0.15 950 1050 silence 0.75 0.2 freq 1.02 0.2 430 450 freq 1.27 0.15 950 1050 silence 1.5 0.4
.resource a440 "tone8.wav"
    playresource a440, 1 + 8
    playsound ArgStr(1), 1 + 16
    sound 0, 9
    playsound "", 0
    playsound ArgStr(1), 1 + 16
    sound 0, 9
    playresource a440, 1 + 8
    sound 0, 4.5
    playsound ArgStr(1), 0
    sound 0, 9
    end
