# A box-drawing screen with a clock: a framed window with a drop shadow (made
# by poking attribute bytes of the text screen), today's date and the time,
# updated every second. Any key stops it. In a terminal:
#   build/basalt asm examples/clock.bas -o clock.bin && build/basalt run clock.bin
# As a test it stops on a scripted key after a second and a half.
# keys: {wait 1500}q
# any-stdout
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░╔══════════╡ Basalt Clock ╞══════════╗░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░║                                  ║░░░░░░░░░░░░░░░░░░░░░░░
# screen-re: ░░░░░░░░░░░░░░░░░░░░░║      Date        \d\d-\d\d-\d{4}      ║░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░║                                  ║░░░░░░░░░░░░░░░░░░░░░░░
# screen-re: ░░░░░░░░░░░░░░░░░░░░░║      Time          \d\d:\d\d:\d\d      ║░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░║                                  ║░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░║      press any key to stop       ║░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░║                                  ║░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░╚══════════════════════════════════╝░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# screen: ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
# attribute: 1 1 09
# attribute: 8 22 3E
# attribute: 10 35 3F
# attribute: 9 58 08
# attribute: 17 24 08
# attribute: 17 23 09
# attribute: 25 80 09
.global row long 0
.global column long 1
.global cell long 2
.global shade string 0
.global now string 1
.global shown string 2
.global key string 3
    dim row
    dim column
    dim cell
    dim shade
    dim now
    dim shown
    dim key
    title "Basalt clock"
    # the desk: a light shade in blue over the whole screen
    for column = 1 to 79 step 1, shade_made
more_shade:
    let shade = shade + "\xB0"
    next more_shade
shade_made:
    color 9, 0
    cls
    locate 1, 1, 0
    for row = 1 to 24 step 1, desk_done
desk:
    print shade + "\xB0";
    next desk
desk_done:
    # the last cell by itself: printing it would scroll the screen
    locate 25, 1
    print shade;
    poke 3998, 176
    poke 3999, 9

    # the window, double lines in yellow on cyan
    color 14, 3
    locate 8, 22
    print "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB5 Basalt Clock \xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
    for row = 9 to 15 step 1, sides_done
side:
    locate row, 22
    print "\xBA                                  \xBA";
    next side
sides_done:
    locate 16, 22
    print "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
    color 0, 3
    locate 14, 29
    print "press any key to stop";

    # the drop shadow: dark grey on black under the window's right and
    # bottom edges, keeping the characters there
    for row = 9 to 17 step 1, shadow_done
shadow_row:
    for column = 58 to 59 step 1, right_done
shadow_right:
    let cell = (row - 1) * 80 + column - 1
    poke cell * 2 + 1, 8
    next shadow_right
right_done:
    next shadow_row
shadow_done:
    for column = 24 to 59 step 1, bottom_done
shadow_bottom:
    let cell = 16 * 80 + column - 1
    poke cell * 2 + 1, 8
    next shadow_bottom
bottom_done:

    color 15, 3
    locate 10, 29
    print "Date        " + DateStr();
tick:
    let now = TimeStr()
    ifnot now <> shown goto same
    color 15, 3
    locate 12, 29
    print "Time          " + now;
    let shown = now
same:
    let key = KeyInput()
    ifnot key = "" goto stop
    # a tone of 18 Hz or less is silence: a wait of one tick (1/18 s)
    sound 0, 1
    goto tick
stop:
    color 7, 0
    locate 25, 1, 25
    end
