# A template that does not match its values is a format error.
# exit: 1
# error: Format '%d and %d' invalid or incompatible with argument
    print FormatStr("%d and %d", 1)
    end
