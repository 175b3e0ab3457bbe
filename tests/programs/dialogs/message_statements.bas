# The dialog statements show their dialogs and discard the answers; the
# one-button message box is captioned with the program's name, and the system
# message box's texts end at a zero byte.
# env: BASALT_DIALOG_ANSWERS=ok,cancel
# expect: after
# error: [dialog] program
# error: Hello there
# error: [buttons] OK
# error: [dialog] Cap
# error: [buttons] OK Cancel
# error: [answer] 2
# error: [dialog] Error (error)
    message "Hello there"
    messagebox "Line\x00hidden", "Cap\x00tion", 1
    messagedialog "Broken", 1, 4, 0
    print "after"
    end
