#!/usr/bin/env bash
# tools/bench_table.sh on a small table file: the rows aligned into one table, the line that is
# not a row counted, the benchmarks that failed named, and a failing exit status.
here=$(dirname "$0")
actual=$(bash "$here/../../tools/bench_table.sh" "$here/bench_table.tsv" bench_frame:124 bench_scene:2)
status=$?
if [ "$status" -ne 1 ]; then
  echo "expected exit status 1, got $status"
  exit 1
fi
diff <(echo "$actual") "$here/bench_table.expected" || exit 1
# A run where every benchmark ended and no file was written: an empty table and status 0.
bash "$here/../../tools/bench_table.sh" /nonexistent/bench-table.tsv > /dev/null || { echo "expected status 0"; exit 1; }
