# SOUND plays a square wave of the frequency for the duration (ticks of 1/18
# s); a frequency of 18 Hz or less only waits.
# env: BASALT_AUDIO_CAPTURE={work}/capture.wav
# no-stderr
# check: python3 {tests}/wav_check.py capture.wav length 1.15 1.5 freq 0.05 0.4 430 450 silence 0.55 0.4 freq 1.03 0.2 1950 2050
    sound 440, 9
    sound 18, 9
    sound 2000, 4.5
    end
