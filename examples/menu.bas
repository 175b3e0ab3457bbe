# A coloured text-mode menu: the arrow keys (or Home and End) move the
# highlight, Enter picks an item, Esc leaves. Try it in a terminal:
#   build/basalt asm examples/menu.bas -o menu.bin && build/basalt run menu.bin
# As a test it runs on scripted keys and checks the final screen (its
# standard output, a plain copy of everything printed, is not checked).
# keys: {Down}{Down}{Enter}{Up}{Up}{Up}{End}{Enter}{Home}{Esc}
# any-stdout
# screen:
# screen:                     ╔══════════════════════════════════╗
# screen:                     ║          Basalt Adventure        ║
# screen:                     ╠══════════════════════════════════╣
# screen:                     ║ ► New game                       ║
# screen:                     ║   Continue                       ║
# screen:                     ║   Load game                      ║
# screen:                     ║   Options                        ║
# screen:                     ║   Quit                           ║
# screen:                     ╚══════════════════════════════════╝
# screen:
# screen:                      ↑↓ move · Enter pick · Esc leave
# screen:
# screen:                      Picked: Quit
# screen:
# screen: Goodbye.
# attribute: 5 21 1E
# attribute: 5 25 70
# attribute: 6 25 1F
# attribute: 14 22 0A
.const ITEMS 5
.global sel long 0
.global i long 1
.global k string 0
.global picked string 1
.global line string 2
    dim sel
    dim i
    dim k
    dim picked
    dim line
    dim array string 0 (4)
    letelement a.string.0(0) = "New game                       "
    letelement a.string.0(1) = "Continue                       "
    letelement a.string.0(2) = "Load game                      "
    letelement a.string.0(3) = "Options                        "
    letelement a.string.0(4) = "Quit                           "
    title "Basalt menu"
    color 7, 0
    cls
    # the frame: box-drawing characters of the text screen's character set
    color 14, 1
    locate 2, 21, 0
    print "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
    locate 3, 21
    print "\xBA          ";
    color 15, 1
    print "Basalt Adventure";
    color 14, 1
    print "        \xBA";
    locate 4, 21
    print "\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB9";
    for i = 0 to ITEMS - 1 step 1, sides_done
sides:
    locate 5 + i, 21
    print "\xBA";
    locate 5 + i, 56
    print "\xBA";
    next sides
sides_done:
    locate 10, 21
    print "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
    color 8, 0
    locate 12, 22
    print "\x18\x19 move \xFA Enter pick \xFA Esc leave";
    gosub draw_items

wait_key:
    let k = KeyInput()
    ifnot k = "" goto got_key
    goto wait_key
got_key:
    ifnot k = "\x1bH" goto not_up
    let sel = (sel + ITEMS - 1) mod ITEMS
    gosub draw_items
    goto wait_key
not_up:
    ifnot k = "\x1bP" goto not_down
    let sel = (sel + 1) mod ITEMS
    gosub draw_items
    goto wait_key
not_down:
    ifnot k = "\x1bG" goto not_home
    let sel = 0
    gosub draw_items
    goto wait_key
not_home:
    ifnot k = "\x1bO" goto not_end
    let sel = ITEMS - 1
    gosub draw_items
    goto wait_key
not_end:
    ifnot k = "\r" goto not_enter
    let picked = a.string.0(sel)
    color 10, 0
    locate 14, 22
    print "Picked: " + picked;
    goto wait_key
not_enter:
    ifnot k = "\x1b" goto wait_key
    color 7, 0
    locate 16, 1, 25
    print "Goodbye."
    end

# Each item on its row: the chosen one highlighted, the others blue.
draw_items:
    for i = 0 to ITEMS - 1 step 1, items_done
item:
    color 15, 1
    ifnot i = sel goto plain
    color 0, 7
plain:
    locate 5 + i, 22
    let line = " \x10 " + a.string.0(i)
    ifnot i <> sel goto marked
    let line = "   " + a.string.0(i)
marked:
    print line;
    next item
items_done:
    gosubreturn
