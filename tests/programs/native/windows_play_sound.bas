# PlaySoundA of winmm with a real WAV file (1,000 Hz, 0.2 s): once and
# synchronously (the call returns when it has played), then looping
# asynchronously while the program sleeps, stopped by a null name. The
# capture holds the first pass at the start, the loop long after one pass,
# and silence after the stop. (The third number is the stop's answer; Sleep
# gives 0.)
# args: {here}/../audio/tone16.wav
# env: BASALT_AUDIO_CAPTURE={work}/capture.wav
# no-stderr
# expect: 1 1 1
# check: python3 {tests}/wav_check.py capture.wav length 1.0 1.4 freq 0.02 0.15 950 1050 freq 0.55 0.2 950 1050 silence 0.95 0.1
    print NumToStr(DllFunctionCall(long long "winmm.dll" "PlaySoundA" (string ArgStr(1), long 0, long 0x20000))) + " " + NumToStr(DllFunctionCall(long long "winmm.dll" "PlaySoundA" (string ArgStr(1), long 0, long 0x20009))) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "Sleep" (long 600)) + DllFunctionCall(long long "winmm.dll" "PlaySoundA" (long 0, long 0, long 0)) + DllFunctionCall(long long "kernel32.dll" "Sleep" (long 300)))
    end
