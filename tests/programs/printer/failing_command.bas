# A printing command that fails is reported when the document is handed over.
# env: BASALT_PRINTER=|cat > /dev/null; exit 3
# exit: 1
# error: failed with exit status 3
    lprint "x"
    enddoc
    end
