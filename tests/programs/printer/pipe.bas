# A "|command" printer pipes the document to the command; enddoc waits for it
# to finish, so the output is complete after it.
# env: BASALT_PRINTER=|cat > piped.txt
# expect: 20
# file: piped.txt "line one\r\nline two\r\n"
    lprint "line one"
    lprint "line two"
    enddoc
    runwait "wc -c < piped.txt | tr -d ' \n'; echo"
    end
