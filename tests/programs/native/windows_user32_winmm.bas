# user32, winmm and shell32 calls declared as on Windows: the message box
# answers through the dialog module, sounds and tones go to the audio layer
# (captured here), and a function the table does not have is not found.
# env: BASALT_DIALOG_ANSWERS=no
# env: BASALT_AUDIO_CAPTURE={work}/out.wav
# expect: 7
# expect: -1 -1
# expect: 1 0 87
# expect: 0 0 1
# expect: 31
# expect: 0
# error: [dialog] Question
# error: Delete everything?
# error: [buttons] Yes No
# error: Can't find function
# error: CreateFileA
    print DllFunctionCall(long long "user32.dll" "MessageBoxA" (long 0, string "Delete everything?", string "Question", long 0x24))
    print NumToStr(DllFunctionCall(long long "USER32.DLL" "GetSystemMetrics" (long 0)) > 0) + " " + NumToStr(DllFunctionCall(long long "user32" "GetSystemMetrics" (long 1)) > 0)
    print NumToStr(DllFunctionCall(long long "kernel32.dll" "Beep" (long 440, long 20))) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "Beep" (long 20, long 20))) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "GetLastError"))
    print NumToStr(DllFunctionCall(long long "winmm.dll" "PlaySoundA" (string "missing.wav", long 0, long 0x20000))) + " " + NumToStr(DllFunctionCall(long long "winmm.dll" "sndPlaySoundA" (string "missing.wav", long 0))) + " " + NumToStr(DllFunctionCall(long long "winmm.dll" "PlaySoundA" (long 0, long 0, long 0)))
    print DllFunctionCall(long long "shell32.dll" "ShellExecuteA" (long 0, string "print", string "file.txt", long 0, long 0, long 1))
    print DllFunctionCall(long long "kernel32.dll" "CreateFileA" (string "x", long 0, long 0, long 0, long 0, long 0, long 0))
    end
