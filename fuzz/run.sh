#!/bin/sh
# Builds the libFuzzer targets with clang and runs a campaign on them.
#   fuzz/run.sh [-w WORKERS] [-t SECONDS] [-o OUTDIR] [-T TARGET]...
# WORKERS processes (default 2) run each target for SECONDS (default 600),
# one target after the other (-T picks targets: mp3file, id3v2_frame,
# freedb_answer, xml_answer, musicbrainz_answer; all by default). Everything a
# run makes goes under OUTDIR (default /work/fuzz-campaign), outside the
# repository:
#   OUTDIR/corpus/TARGET      the corpus, kept between runs (the whole-file
#                             target's seeds are written into it first)
#   OUTDIR/crashes/TARGET-*   the inputs that crashed, failed an oracle or ran
#                             past the time-out
#   OUTDIR/logs/TARGET/       the workers' logs
#   OUTDIR/tmp                the whole-file target's scratch files
# Environment for the whole-file target (see fuzz/MP3FileFuzzer.cpp):
# MIVOLT_FUZZ_SKIP=atomic,... and MIVOLT_FUZZ_KNOWN=1 pass through.
set -eu

workers=2
seconds=600
out=/work/fuzz-campaign
targets=""
while getopts w:t:o:T: opt; do
    case $opt in
    w) workers=$OPTARG ;;
    t) seconds=$OPTARG ;;
    o) out=$OPTARG ;;
    T) targets="$targets $OPTARG" ;;
    *) echo "usage: $0 [-w WORKERS] [-t SECONDS] [-o OUTDIR] [-T mp3file|id3v2_frame|freedb_answer|xml_answer|musicbrainz_answer]..." >&2; exit 2 ;;
    esac
done
[ -n "$targets" ] || targets="mp3file id3v2_frame freedb_answer xml_answer musicbrainz_answer"

src=$(cd "$(dirname "$0")/.." && pwd)
build="$src/build-fuzz"
case "$out" in
"$src"|"$src"/*) echo "$0: OUTDIR must lie outside the repository" >&2; exit 2 ;;
esac

CC=clang CXX=clang++ cmake -S "$src" -B "$build" -DMIVOLT_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target mp3file_fuzzer id3v2_frame_fuzzer freedb_answer_fuzzer \
    xml_answer_fuzzer musicbrainz_answer_fuzzer mp3file_seed_writer >/dev/null

# Leaks of the libraries under the targets, not of the program (fuzz/lsan.supp).
export LSAN_OPTIONS="suppressions=$src/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

mkdir -p "$out/crashes" "$out/tmp"
for target in $targets; do
    corpus="$out/corpus/$target"
    logs="$out/logs/$target"
    mkdir -p "$corpus" "$logs"
    dict="$src/fuzz/mp3.dict"
    extra=""
    maxlen=65536
    timeout=20
    if [ "$target" = mp3file ]; then
        "$build/fuzz/mp3file_seed_writer" "$corpus" >/dev/null
    elif [ "$target" = freedb_answer ]; then
        # The recorded answers of the tests are the seeds.
        cp "$src"/tests/web/answers/freedb/*.txt "$corpus"/
        dict="$src/fuzz/freedb.dict"
    elif [ "$target" = xml_answer ] || [ "$target" = musicbrainz_answer ]; then
        # The recorded XML answers of the tests; an empty and a blank body; and
        # elements nested behind a document type whose literal holds as many
        # end tags, as deep as the length bound lets them.
        answers="$src/tests/web/answers"
        cp "$answers"/*.xml "$answers"/lyrics/*.xml "$answers"/musicbrainz/*.xml "$corpus"/
        python3 - "$corpus" <<'EOF'
import os, sys
n = 9000
seeds = {
    "nested-doctype-system.xml": '<!DOCTYPE a SYSTEM "' + "</a>" * n + '">' + "<a>" * n,
    "nested-doctype-public.xml": "<!DOCTYPE a PUBLIC \"-//M//X\" '" + "</a>" * n + "'>" + "<a>" * n,
    "empty.xml": "",
    "blank.xml": " \r\n\t\n",
    # Wide rather than deep: many attributes, namespaces or pieces of text.
    "wide-attributes.xml": "<metadata" + "".join(" a%d=''" % i for i in range(n)) + "/>",
    "wide-namespaces.xml": "<metadata" + "".join(" xmlns:p%d='u'" % i for i in range(n)) + "/>",
    "wide-text.xml": "<metadata><title>" + "x&amp;&#10;\n" * n + "<![CDATA[" + "x\n" * n + "]]></title></metadata>",
}
for name, text in seeds.items():
    with open(os.path.join(sys.argv[1], name), "w") as f:
        f.write(text)
EOF
        dict="$src/fuzz/xml.dict"
        [ "$target" = xml_answer ] || dict="$src/fuzz/musicbrainz.dict"
        # The parsers under these targets are not instrumented: the values
        # their callers compare (depths, names) guide the search instead.
        extra="-use_value_profile=1"
        # Answers as large as a service's and a time-out of a few seconds: a
        # wide input that takes longer is a finding like a crash.
        maxlen=1048576
        timeout=5
    fi
    echo "== $target: $workers workers for $seconds s"
    # Fork mode: WORKERS child processes share the corpus; a crash or a failed
    # oracle is saved and the campaign goes on.
    log="$logs/$(date +%Y%m%d-%H%M%S).log"
    (cd "$logs" && TMPDIR="$out/tmp" "$build/fuzz/${target}_fuzzer" \
        -dict="$dict" -max_len="$maxlen" -timeout="$timeout" -rss_limit_mb=2048 \
        -max_total_time="$seconds" -fork="$workers" $extra -ignore_crashes=1 -ignore_timeouts=1 \
        -ignore_ooms=1 -artifact_prefix="$out/crashes/$target-" \
        "$corpus" >"$log" 2>&1) || true
    grep -E "^#[0-9]+: " "$log" | tail -1 || true
    echo "log: $log"
done

# The children's reports stay in libFuzzer's temporary folder: every saved
# input runs again, and the first report of each is counted, numbers and
# quoted values left out, as one kind of finding.
echo "findings: $(ls "$out/crashes" | wc -l) file(s) in $out/crashes, by kind:"
for input in "$out"/crashes/*; do
    [ -f "$input" ] || continue
    target=$(basename "$input" | sed 's/-\(crash\|leak\|timeout\|oom\|slow-unit\)-.*//')
    # The answer targets' inputs run again under their time-out: a slow one
    # reports itself as a time-out.
    case "$target" in
    xml_answer|musicbrainz_answer) limit=-timeout=5 ;;
    *) limit=-timeout=20 ;;
    esac
    report=$(TMPDIR="$out/tmp" timeout 60 "$build/fuzz/${target}_fuzzer" "$limit" "$input" 2>&1 |
        grep -m1 -E "^==== oracle|^SUMMARY: [A-Za-z]*Sanitizer|^SUMMARY: libFuzzer|runtime error|wx assertion" || true)
    kind=$(echo "${report:-(does not fail again)}" | sed -E "s/'[^']*'/'…'/g; s/[0-9]+/N/g")
    echo "$target: $kind"
done | sort | uniq -c | sort -rn
