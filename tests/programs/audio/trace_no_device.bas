# With the trace on, a missing sound device and a sound that cannot be
# played are reported on standard error.
# env: SDL_AUDIODRIVER=nosuchdriver
# env: BASALT_TRACE=1
# expect: done
# error: audio: no output device
# error: audio: cannot play 'missing.wav'
    playsound "missing.wav", 0
    print "done"
    end
