# Reads a CSV file (region,item,amount with a header line) through a string
# list, totals the amounts per region (regions compare without regard to
# case) and writes a report through a file stream.
#
#   basalt asm examples/csv_report.bas -o report.bin
#   basalt run report.bin examples/sales.csv report.txt
#
# args: {here}/sales.csv report.txt
# expect: 5 rows, 3 regions; report written to report.txt
# file: report.txt "Sales by region\r\nNorth: 16.75\r\nSouth: 41.5\r\nEast: 8\r\nTotal: 66.25\r\n"
.global i long 0
.global k long 1
.global rows long 2
.global amount double 0
.global total double 1
.global fields string 0

    dim i
    dim k
    dim rows
    dim amount
    dim total
    dim g.stringlist.2
    dim array double 0 (100)
    # List 0 holds the lines, list 1 the fields of one line, list 2 the regions
    # (their totals at the same positions of array 0).
    object stringlist.0.LoadFromFile(ArgStr(1))
    let i = 1
next_row:
    ifnot i < stringlist.0.Count goto report
    object stringlist.1.Clear
    object stringlist.1.Split(stringlist.0.Item(i), ",")
    ifnot stringlist.1.Count = 3 goto row_done
    let k = stringlist.2.IndexOf(stringlist.1.Item(0))
    ifnot k < 0 goto add_amount
    object stringlist.2.Add(stringlist.1.Item(0))
    let k = stringlist.2.Count - 1
add_amount:
    let amount = StrToNum(stringlist.1.Item(2))
    letelement a.double.0(k) = a.double.0(k) + amount
    let total = total + amount
    let rows = rows + 1
row_done:
    let i = i + 1
    goto next_row
report:
    object filestream.0.Open(ArgStr(2), 0xFFFF)
    object filestream.0.WriteLine("Sales by region")
    let k = 0
next_region:
    ifnot k < stringlist.2.Count goto totals
    object filestream.0.WriteLine(stringlist.2.Item(k) + ": " + NumToStr(a.double.0(k)))
    let k = k + 1
    goto next_region
totals:
    object filestream.0.WriteLine("Total: " + NumToStr(total))
    object filestream.0.Close
    print NumToStr(rows) + " rows, " + NumToStr(stringlist.2.Count) + " regions; report written to " + ArgStr(2)
