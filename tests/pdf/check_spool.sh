#!/usr/bin/env bash
# Spools cut into jobs, and the way into every PDF: the sample spool of
# three jobs gives three PDFs named from their separators, each with its
# own outline, alike from a file, a pipe and a TCP connection; the outline
# and page labels of a listing, worked out from its pages; names that
# clash or that a file system cannot hold; the options refused; and the
# live stream: a quiet FIFO ends a job, SIGTERM finishes the job in hand,
# a dropped connection loses no job that had ended and says each cut, and
# kill -9 leaves only whole PDFs.  At a small scale: bench/spool.sh runs
# the same at full scale, through the environment:
#
#   KAZ_SPOOL_JOBS    jobs through a FIFO (100)
#   KAZ_SPOOL_DROPS   connections dropped in the middle of a job (5)
#   KAZ_SPOOL_KILLS   runs killed at a random moment (3)
#
#   check_spool.sh KAZPDF SAMPLE_SPOOL SAMPLE_REPORT
set -u
. "$(dirname "$0")/harness.sh" check_spool.sh
kazpdf=$(absolute "$1")
spool=$(absolute "$2")
report=$(absolute "$3")
cd "$work" || exit 1
# The peers and readers in the background go with the script, however it
# ends, so that nothing holds its output open.
trap 'kill $(jobs -p) 2> /dev/null; rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000
# Listings of files sorted byte by byte, whatever the machine's locale.
export LC_ALL=C
separator='^#   JOB  ([A-Z0-9]+) +NO\. ([0-9]{5})'

# way FILE: its outline and labels (way_in.py).
way() { python3 "$here/way_in.py" "$1"; }
# way_is PDF EXPECTED WHAT: the check that PDF's outline and labels are
# EXPECTED, said as WHAT.
way_is() {
    local said
    said=$(way "$1")
    if [ "$said" = "$2" ]; then
        ok "$3"
    else
        fail "$3; instead: $said"
    fi
}
# listing DIR: the files in a directory, hidden ones too, one line.
listing() { (cd "$1" && ls -A | tr '\n' ' '); }
# whole DIR: every PDF in it is whole: qpdf finds nothing wrong.
whole() {
    local pdf
    for pdf in "$1"/*.pdf; do
        [ -e "$pdf" ] || continue
        qpdf --check "$pdf" > /dev/null 2>&1 || { echo "$pdf"; return 1; }
    done
}

# ---- The sample spool from a file, a pipe and a connection ----

"$kazpdf" --split-at "$separator" --name '{2}-{1}.pdf' -d from_file "$spool" 2> file.err
status=$?
names=$(listing from_file)
if [ "$status" -eq 0 ] && [ "$names" = "00417-PAYROLL.pdf 00418-LEDGER.pdf 00419-INVNTORY.pdf " ] && [ ! -s file.err ]; then
    ok "the sample spool gives three PDFs named from their separators"
else
    fail "the sample spool: status $status, files: $names, said: $(head -n 3 file.err)"
fi
# Each job holds its own pages, and no other job's.
for job in PAYROLL:2:LEDGER LEDGER:1:INVNTORY INVNTORY:3:PAYROLL; do
    IFS=: read -r name pages other <<< "$job"
    pdf=$(ls from_file/*-"$name".pdf)
    text=$(pdftotext -layout "$pdf" -)
    if [ "$(pages "$pdf")" = $((pages + 1)) ] && grep -q "JOB *$name" <<< "$text" && ! grep -q "$other" <<< "$text"; then
        ok "$name's PDF holds its separator and its $pages pages, and nothing of $other"
    else
        fail "$name's PDF: $(pages "$pdf") pages"
    fi
done
# Its outline: the job, and under it a page each, titled from its first
# line; its labels: the separator page unnumbered, the rest as printed.
expected="00419-INVNTORY -> 1
  ############################################################ -> 1
  STOCK REPORT WAREHOUSE 3 PAGE 1 -> 2
  STOCK REPORT WAREHOUSE 3 PAGE 2 -> 3
  STOCK REPORT WAREHOUSE 3 PAGE 3 -> 4
labels: 1 1 2 3"
way_is from_file/00419-INVNTORY.pdf "$expected" "a job's PDF has its own outline and labels"

cat "$spool" | "$kazpdf" --split-at "$separator" --name '{2}-{1}.pdf' -d from_pipe 2> pipe.err
pipe_status=$?
# A peer that serves the spool once on a free port of the loopback, and
# then waits to be killed.
cat > peer.py <<'END'
import socket, sys, time
data = open(sys.argv[1], "rb").read()
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(4)
open(sys.argv[2] + ".tmp", "w").write(str(server.getsockname()[1]))
import os
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
connection, _ = server.accept()
connection.sendall(data)
connection.close()
time.sleep(120)
END
python3 peer.py "$spool" port > /dev/null 2>&1 & peer=$!
for _ in $(seq 100); do [ -f port ] && break; sleep 0.1; done
"$kazpdf" --split-at "$separator" --name '{2}-{1}.pdf' -d from_peer --connect "127.0.0.1:$(cat port)" 2> peer.err &
reader=$!
for _ in $(seq 200); do [ "$(ls from_peer 2> /dev/null | wc -l)" -ge 3 ] && break; sleep 0.1; done
kill -TERM "$reader"
wait "$reader"
peer_status=$?
kill "$peer" 2> /dev/null
wait "$peer" 2> /dev/null
same=yes
for pdf in from_file/*.pdf; do
    cmp -s "$pdf" "from_pipe/${pdf#from_file/}" && cmp -s "$pdf" "from_peer/${pdf#from_file/}" || same=no
done
if [ "$same" = yes ] && [ "$pipe_status" -eq 0 ] && [ "$peer_status" -eq 0 ] && [ "$(listing from_peer)" = "$names" ]; then
    ok "a pipe and a TCP connection give the same three PDFs, byte for byte, and SIGTERM ends cleanly"
else
    fail "pipe (status $pipe_status): $(listing from_pipe); peer (status $peer_status): $(listing from_peer); same: $same"
fi
if grep -q "connected to 127.0.0.1:" peer.err && grep -q "warning: the connection to 127.0.0.1:[0-9]* was closed; job 3 is written as it stands; connecting again" peer.err; then
    ok "the connection's close is said, with the job it ended"
else
    fail "the connection's close: $(cat peer.err)"
fi

# A printer's own stream, as an emulator's printer sends it: no carriage
# control, lines ended by CR-LF, a form feed before each job, tabs to
# stops of 8.
printf 'JOB ALPHA\r\nab\tc\r\n\fJOB BETA\r\nBOLD\rBOLD\r\n' |
    "$kazpdf" --no-control --split-at '^JOB ([A-Z]+)' --name '{1}' -d raw_jobs 2> raw.err
status=$?
alpha=$(pdftotext -layout raw_jobs/ALPHA.pdf - 2> /dev/null | tr -d '\f')
beta=$(pdftotext -layout raw_jobs/BETA.pdf - 2> /dev/null | tr -d '\f')
if [ "$status" -eq 0 ] && [ "$(listing raw_jobs)" = "ALPHA.pdf BETA.pdf " ] &&
    [ "$alpha" = "$(printf 'JOB ALPHA\nab      c')" ] && [ "$beta" = "$(printf 'JOB BETA\nBOLD')" ]; then
    ok "a printer's own stream (--no-control) is cut into its jobs, tabs to stops of 8"
else
    fail "--no-control: status $status, files $(listing raw_jobs), alpha '$alpha', beta '$beta', said: $(head -n 2 raw.err)"
fi
"$kazpdf" --no-control -f 133 -d refused_dir raw.err > /dev/null 2> refused.err
if [ $? -eq 2 ] && grep -q "no-control reads a printer's own stream" refused.err; then
    ok "--no-control with a record form is refused"
else
    fail "--no-control -f 133: $(cat refused.err)"
fi

# ---- The outline and labels of listings ----

# A listing whose pages are numbered as listings number them, one going
# on over three sheets of three lines, one not numbered at all.
printf '1REPORT          PAGE 12\n a\n1REPORT          PAGE 13\n b\n c\n d\n e\n f\n g\n1no number here\n x\n' > numbered.txt
"$kazpdf" --lines=3 -o numbered.pdf numbered.txt
expected="REPORT PAGE 12 -> 1
REPORT PAGE 13 -> 2
no number here -> 5
labels: 12 13 13a 13b 14"
way_is numbered.pdf "$expected" "labels number pages as the listing did, with letters for a page's further sheets"
# Several files: an entry for each, the pages under it, labels from 1 in
# each file that numbers none.
"$kazpdf" -o several.pdf "$report" numbered.txt
expected="report.txt -> 1
  QUARTERLY STATION REPORT -> 1
  PAGE 2: NOTES -> 2
numbered.txt -> 3
  REPORT PAGE 12 -> 3
  REPORT PAGE 13 -> 4
  no number here -> 5
labels: 1 2 12 13 14"
way_is several.pdf "$expected" "several files have an entry each, their pages under it"
# A page with nothing printed is named by its number; a form feed at the
# start of a file makes no page.
printf '1first\n1\n1third  PAGE 9\n' > blank.txt
"$kazpdf" -o blank.pdf blank.txt
expected="first -> 1
page 2 -> 2
third PAGE 9 -> 3
labels: 1 2 9"
way_is blank.pdf "$expected" "a blank page is named by its label"
"$kazpdf" --no-outline -o bare.pdf "$report"
if ! grep -a -q -e /Outlines -e /PageLabels bare.pdf && grep -a -q /Outlines several.pdf; then
    ok "--no-outline leaves the outline and labels out"
else
    fail "--no-outline"
fi
pdfinfo several.pdf > info.txt 2>&1
if grep -q "^Pages: *5" info.txt && ! grep -qi error info.txt; then
    ok "pdfinfo reads the outlined PDF"
else
    fail "pdfinfo: $(head -n 3 info.txt)"
fi

# A listing of 100,000 pages: an entry for each, in flat memory (under
# 64 MiB; a sanitizer's own memory says nothing of kazpdf's).
python3 - "$kazpdf" > big.said <<'END'
import resource, subprocess, sys
with open("big.txt", "w") as listing:
    for page in range(1, 100001):
        listing.write("1PROGRAM BIGLIST   RUN 7      PAGE %6d\n  a line\n" % page)
subprocess.run([sys.argv[1], "-o", "big.pdf", "big.txt"], check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)
END
peak=$(cat big.said)
if grep -a -q "/Type /Outlines /First [0-9]* 0 R /Last [0-9]* 0 R /Count 100000 " big.pdf &&
    [ "$(pages big.pdf)" = 100000 ] && grep -a -q "/Nums \[" big.pdf; then
    if [ -n "${KAZ_SANITIZED:-}" ]; then
        ok "100,000 pages, 100,000 entries (memory not measured under a sanitizer)"
    elif [ "$peak" -lt 64 ]; then
        ok "100,000 pages, 100,000 entries, in $peak MiB"
    else
        fail "100,000 pages took $peak MiB"
    fi
else
    fail "the outline of 100,000 pages: $(pages big.pdf) pages"
fi
rm -f big.txt big.pdf

# ---- Names ----

# Two jobs of one name, a name taken before, and fields no file system
# holds: nothing is written over.
banner() { printf '1#   JOB  %-8s   NO. %05d\n line of %s\n' "$1" "$2" "$1"; }
{ banner PAYROLL 1; banner PAYROLL 2; banner 'A/B:C' 3; banner CON 4; } > clash.txt
mkdir clash
echo "an older file" > clash/PAYROLL.pdf
"$kazpdf" --split-at '^#   JOB  ([^ ]+)' --name '{1}' -d clash clash.txt 2> clash.err
status=$?
if [ "$status" -eq 0 ] && [ "$(listing clash)" = "A_B_C.pdf PAYROLL-2.pdf PAYROLL-3.pdf PAYROLL.pdf _CON.pdf " ] &&
    [ "$(cat clash/PAYROLL.pdf)" = "an older file" ] && pdftotext clash/PAYROLL-3.pdf - | grep -q "line of PAYROLL"; then
    ok "a name taken gets the next number, no file is written over, and fields are made fit for a name"
else
    fail "names: status $status, files: $(listing clash), said: $(head -n 3 clash.err)"
fi
# The default names: the spool's own and the job's number.
printf ' before any job\n' | cat - "$spool" > mixed.lis
"$kazpdf" --split-at "$separator" -d default_names mixed.lis
if [ "$(listing default_names)" = "mixed-1.pdf mixed-2.pdf mixed-3.pdf mixed-4.pdf " ] &&
    pdftotext default_names/mixed-1.pdf - | grep -q "before any job"; then
    ok "text before the first separator is a job of its own, and the default names count the jobs"
else
    fail "default names: $(listing default_names)"
fi

# ---- Options refused ----

while IFS='|' read -r arguments message; do
    # shellcheck disable=SC2086
    "$kazpdf" $arguments > refused.out 2> refused.err < /dev/null
    status=$?
    if [ "$status" -eq 2 ] && grep -qF -e "$message" refused.err && [ ! -e refused_dir ]; then
        ok "refused: $arguments"
    else
        fail "$arguments: status $status, said: $(head -n 2 refused.err)"
    fi
done << 'END'
--split-at=x|a spool's jobs go into a directory: name it with -d
--split-at=(x -d refused_dir|invalid pattern '(x': 
--name={n}.pdf -d refused_dir x|--name names the jobs of a spool
--split-at=(x) --name={2} -d refused_dir|--name '{2}' has the field {2}, but the pattern has 1 group
--split-at=x --name={job} -d refused_dir|has the field {job}
--split-at=x --name=a/{n} -d refused_dir|holds no '/'
--split-at=x -j 2 -d refused_dir|-j goes with an archive of files
--split-at=x --title=T -d refused_dir|--title titles one PDF
--connect=127.0.0.1:1 -d refused_dir x|--connect reads the spool from the connection
--connect=localhost -d refused_dir|'localhost' is not HOST:PORT
--connect=localhost:70000 -d refused_dir|has no port from 1 to 65535
--split-idle=0 -d refused_dir|invalid time '0'
END

# ---- A live stream ----

# A FIFO that falls quiet ends the job in hand: its PDF is there while the
# writer still holds the stream open.
mkfifo quiet.fifo
"$kazpdf" --split-idle 0.5 -d quiet quiet.fifo 2> quiet.err &
reader=$!
exec 7> quiet.fifo
printf '1FIRST JOB\n line\n' >&7
for _ in $(seq 100); do [ -f quiet/quiet-1.pdf ] && break; sleep 0.1; done
first=$(listing quiet)
printf '1SECOND JOB\n line\n' >&7
exec 7>&-
wait "$reader"
status=$?
if [ "$first" = "quiet-1.pdf " ] && [ "$status" -eq 0 ] && [ "$(listing quiet)" = "quiet-1.pdf quiet-2.pdf " ] &&
    pdftotext quiet/quiet-2.pdf - | grep -q "SECOND JOB" && ! pdftotext quiet/quiet-2.pdf - | grep -q FIRST; then
    ok "a stream quiet for --split-idle ends the job, written before the stream ends"
else
    fail "--split-idle: first $first, then $(listing quiet), status $status, said: $(head -n 3 quiet.err)"
fi

# SIGTERM finishes the job in hand, half a job, and ends cleanly.
mkfifo stop.fifo
"$kazpdf" --split-at "$separator" -d stopped stop.fifo 2> stop.err &
reader=$!
exec 7> stop.fifo
head -n 25 "$spool" >&7
for _ in $(seq 100); do [ -f stopped/stop-1.pdf ] && break; sleep 0.1; done
sleep 0.3
kill -TERM "$reader"
wait "$reader"
status=$?
exec 7>&-
if [ "$status" -eq 0 ] && [ "$(listing stopped)" = "stop-1.pdf stop-2.pdf " ] && whole stopped > /dev/null &&
    grep -q "warning: stopped: job 2 is written as it stands" stop.err &&
    pdftotext stopped/stop-2.pdf - | grep -q "LEDGER"; then
    ok "SIGTERM writes the job in hand as it stands, and ends with status 0"
else
    fail "SIGTERM: status $status, files $(listing stopped), said: $(head -n 3 stop.err)"
fi

# A peer that drops the connection in the middle of a job, again and
# again: every job that had ended is written, the job cut is written as it
# stands, and each cut is said.  Half the drops are resets.
drops=${KAZ_SPOOL_DROPS:-5}
cat > dropping.py <<'END'
import os, socket, struct, sys, time
drops = int(sys.argv[1])
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(4)
open(sys.argv[2] + ".tmp", "w").write(str(server.getsockname()[1]))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
for cut in range(drops):
    connection, _ = server.accept()
    whole = "1#   JOB  WHOLE%d   NO. %05d\n body of a whole job\n" % (cut, 2 * cut)
    half = "1#   JOB  CUT%d     NO. %05d\n first line of the cut job\n partial li" % (cut, 2 * cut + 1)
    connection.sendall((whole + half).encode())
    time.sleep(0.2)
    if cut % 2:
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    connection.close()
open(sys.argv[2] + ".done", "w").close()
time.sleep(120)
END
python3 dropping.py "$drops" drop_port > /dev/null 2>&1 & peer=$!
for _ in $(seq 100); do [ -f drop_port ] && break; sleep 0.1; done
"$kazpdf" --split-at "$separator" --name '{1}.pdf' -d dropped --connect "127.0.0.1:$(cat drop_port)" 2> drop.err &
reader=$!
for _ in $(seq $((drops * 20 + 100))); do
    [ -f drop_port.done ] && [ "$(ls dropped 2> /dev/null | wc -l)" -ge $((2 * drops)) ] && break
    sleep 0.1
done
kill -TERM "$reader"
wait "$reader"
status=$?
kill "$peer" 2> /dev/null
wait "$peer" 2> /dev/null
expected=$(for cut in $(seq 0 $((drops - 1))); do echo "CUT$cut.pdf"; echo "WHOLE$cut.pdf"; done | sort | tr '\n' ' ')
cuts=$(grep -c "warning: the connection to 127.0.0.1:[0-9]* \(was closed\|failed: .*\); job [0-9]* is written as it stands; connecting again" drop.err)
if [ "$status" -eq 0 ] && [ "$(listing dropped)" = "$expected" ] && [ "$cuts" -eq "$drops" ] &&
    whole dropped > /dev/null && pdftotext dropped/CUT3.pdf - | grep -q "partial li"; then
    ok "$drops dropped connections lose no job, and each cut is said"
else
    fail "dropped connections: status $status, files $(listing dropped), $cuts cuts said: $(head -n 4 drop.err)"
fi

# No peer yet: kazpdf says so once, tries again, and connects when the
# peer comes.
cat > late.py <<'END'
import os, socket, sys, time
server = socket.socket()
server.bind(("127.0.0.1", 0))
port = server.getsockname()[1]
server.close()
open(sys.argv[1] + ".tmp", "w").write(str(port))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
time.sleep(1.5)
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", port))
server.listen(1)
connection, _ = server.accept()
connection.sendall(b"1LATE JOB\n")
connection.close()
time.sleep(120)
END
python3 late.py late_port > /dev/null 2>&1 & peer=$!
for _ in $(seq 100); do [ -f late_port ] && break; sleep 0.1; done
late_port=$(cat late_port)
"$kazpdf" -d late --connect "127.0.0.1:$late_port" 2> late.err &
reader=$!
for _ in $(seq 200); do [ -n "$(ls late 2> /dev/null)" ] && break; sleep 0.1; done
kill -TERM "$reader"
wait "$reader"
status=$?
kill "$peer" 2> /dev/null
wait "$peer" 2> /dev/null
if [ "$status" -eq 0 ] && [ "$(grep -c "cannot connect to 127.0.0.1:$late_port" late.err)" -eq 1 ] &&
    [ "$(listing late)" = "127.0.0.1-$late_port-1.pdf " ]; then
    ok "a peer not there yet is said once, and waited for"
else
    fail "late peer: status $status, files $(listing late), said: $(head -n 3 late.err)"
fi

# A stream of many jobs through a FIFO at full speed: one whole PDF each,
# and nothing else.
jobs=${KAZ_SPOOL_JOBS:-100}
python3 - "$jobs" > many.txt <<'END'
import sys
for n in range(1, int(sys.argv[1]) + 1):
    print("1#   JOB  J%07d   NO. %05d" % (n, n % 100000))
    for line in range(40):
        print(" job %d line %d" % (n, line))
END
mkfifo many.fifo
"$kazpdf" --split-at "$separator" --name '{1}.pdf' -d many many.fifo 2> many.err &
reader=$!
cat many.txt > many.fifo
wait "$reader"
status=$?
count=$(ls -A many | wc -l)
if [ "$status" -eq 0 ] && [ "$count" -eq "$jobs" ] && [ "$(ls many | grep -c '^J[0-9]*\.pdf$')" -eq "$jobs" ] && whole many > /dev/null; then
    ok "$jobs jobs through a FIFO give $jobs whole PDFs and nothing else"
else
    fail "$jobs jobs through a FIFO: status $status, $count files, said: $(head -n 3 many.err)"
fi

# kill -9 at a random moment: only whole PDFs, and no temporary file but
# the one being written.  The stream is ten times as long, so that the
# moment falls within it.
for _ in $(seq 10); do cat many.txt; done > killing.txt
for round in $(seq "${KAZ_SPOOL_KILLS:-3}"); do
    rm -rf killed killed.fifo
    mkfifo killed.fifo
    "$kazpdf" --split-at "$separator" --name '{1}.pdf' -d killed killed.fifo 2> /dev/null &
    reader=$!
    cat killing.txt > killed.fifo &
    writer=$!
    sleep "0.$((RANDOM % 9 + 1))"
    kill -KILL "$reader"
    wait "$reader" 2> /dev/null
    kill "$writer" 2> /dev/null
    wait "$writer" 2> /dev/null
    broken=$(whole killed)
    temporaries=$(ls -A killed | grep -c -v '^J[0-9]*\(-[0-9]*\)\?\.pdf$')
    if [ -z "$broken" ] && [ "$temporaries" -le 1 ]; then
        ok "kill -9 (round $round, after $(ls killed | grep -c pdf) PDFs): every PDF whole, $temporaries temporary file"
    else
        fail "kill -9 (round $round): broken $broken, $temporaries temporaries: $(ls -A killed | head -n 5)"
    fi
done

finish check_spool.sh
