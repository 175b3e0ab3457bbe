# Through an SDL device (its dummy driver, which consumes sound in real time
# like a sound card) synchronous sounds, loops and tones play and end.
# args: {here}/tone16.wav
# env: SDL_AUDIODRIVER=dummy
# no-stderr
# expect: done
.resource a440 "tone8.wav"
    playsound ArgStr(1), 0
    playresource a440, 1 + 8
    sound 880, 2
    playsound "", 0
    print "done"
    end
