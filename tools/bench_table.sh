#!/usr/bin/env bash
# Prints the rows the benchmarks appended to one table file (bench/BenchReport.h, PrintTable: one
# row a line, six tab-separated fields) as one Markdown table, a count of the goals met, and the
# benchmarks that did not run to the end. Used by `make bench`.
# Usage: bench_table.sh TABLE_FILE [PROGRAM:EXIT_STATUS ...]
# Exits with 1 when a benchmark failed or a line of the file was not a row, else 0.
set -u
table=$1
shift

status=0
[ -f "$table" ] || table=/dev/null
awk -F '\t' '
NF == 6 {
    rows++
    for (i = 1; i <= 6; i++) {
        cell[rows, i] = $i
        if (length($i) > width[i])
            width[i] = length($i)
    }
    if ($6 == "yes") met++
    else if ($6 == "no") missed++
    else unmeasured++
    next
}
NF > 0 { bad++ }
function line(values, n,    i, text, pad) {
    text = "|"
    for (i = 1; i <= n; i++) {
        pad = sprintf("%" (i == 1 || i == 6 ? "-" : "") width[i] "s", values[i])
        text = text " " pad " |"
    }
    print text
}
END {
    split("benchmark|engine|peer|ratio min / median / max|goal|met", header, "|")
    for (i = 1; i <= 6; i++)
        if (length(header[i]) > width[i])
            width[i] = length(header[i])
    print ""
    line(header, 6)
    rule = "|"
    for (i = 1; i <= 6; i++) {
        dashes = sprintf("%" width[i] "s", "")
        gsub(/ /, "-", dashes)
        rule = rule (i == 1 || i == 6 ? "-" dashes "-|" : "-" dashes ":|")
    }
    print rule
    for (r = 1; r <= rows; r++) {
        for (i = 1; i <= 6; i++)
            values[i] = cell[r, i]
        line(values, 6)
    }
    printf "\n%d rows; goal met: %d, not met: %d, not measured: %d.\n", rows, met, missed, unmeasured
    if (bad)
        printf "Lines of the table file that are not rows: %d.\n", bad
    exit bad ? 1 : 0
}' "$table" || status=1

for failure in "$@"; do
    program=${failure%:*}
    code=${failure##*:}
    case $code in
    124 | 137) why="timed out" ;;
    *) why="exit status $code" ;;
    esac
    echo "$program did not run to the end ($why): its rows are missing or incomplete."
    status=1
done
exit $status
