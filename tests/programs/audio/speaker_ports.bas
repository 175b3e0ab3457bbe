# A program that drives the speaker itself: the timer's control word and
# divisor, then bits 0 and 1 of port 0x61 to open and close the gate. A new
# divisor while the gate is open changes the pitch at once. A word write
# reaches the port and the next one, as on the processor: 0xB600 to port 0x42
# writes 0 to 0x42 and the control word 0xB6 to 0x43, which starts a new
# count. Bit 4 of port 0x61 flips from one read to the next.
# env: BASALT_AUDIO_CAPTURE={work}/capture.wav
# no-stderr
# expect: 0
# expect: 3
# expect: 16
# expect: 0
# check: python3 {tests}/wav_check.py capture.wav freq 0.05 0.4 980 1020 silence 0.55 0.15 freq 0.8 0.4 490 510 silence 1.35 0.1
    outbyte 0x43, 0xB6
    outbyte 0x42, 0xA9
    outbyte 0x42, 0x04
    let g.long.0 = PortInByte(0x61)
    print g.long.0 and 3
    outbyte 0x61, g.long.0 or 3
    print PortInByte(0x61) and 3
    sound 0, 9
    outbyte 0x61, PortInByte(0x61) and 0xFC
    sound 0, 4.5
    outbyte 0x61, 3
    outword 0x42, 0xB600
    outbyte 0x42, 0x52
    outbyte 0x42, 0x09
    sound 0, 9
    print (PortInByte(0x61) xor PortInByte(0x61)) and 16
    outbyte 0x61, 0
    print PortInByte(0x61) and 3
    sound 0, 2
    end
