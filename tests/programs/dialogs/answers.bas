# Dialogs without a display: caption, text and buttons go to stderr and the
# answers come from the settings list, one per dialog. A name the dialog does
# not show, and an exhausted list, answer with the first button; a number is
# taken as it stands.
# env: BASALT_DIALOG_ANSWERS=no, Cancel ,retry,yes,4,all
# expect: 7
# expect: 2
# expect: 4
# expect: 1
# expect: 4
# expect: 8
# expect: 6
# expect: 0
# error: [dialog] Question time (question)
# error: Really?
# error: [buttons] Yes No Cancel
# error: [dialog] Warning (warning)
# error: [buttons] Yes No OK Cancel All
# error: [dialog] Confirm (question)
    print MessageBox("Really?", "Question time", 0x23)
    print MessageBox("Go on?", "Copy", 0x121)
    print MessageBox("Disk busy", "Copy", 2)
    print MessageBox("Done", "Copy", 0x40)
    print MessageDialog("Numbers pass", 2, 0, 0)
    print MessageDialog("Overwrite?", 0, 0x10F, 0)
    print MessageDialog("Continue?", 3, 3, 0)
    print MessageBox("Unknown set", "x", 9)
    end
