#!/bin/sh
# Writes one PNG spectrogram per WAV file into OUTDIR (named after the file).
#   tools/sounds/compare/spectrograms.sh OUTDIR [--label TEXT] FILE.wav...
# Needs sox. Both channels are drawn (stereo files show two panes), 0-22 kHz,
# 90 dB range, so sounds of different lengths compare at the same scale.
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 OUTDIR [--label TEXT] FILE.wav..." >&2
    exit 2
fi
out=$1
shift
label=""
if [ "$1" = "--label" ]; then
    label=" ($2)"
    shift 2
fi
mkdir -p "$out"
for f in "$@"; do
    name=$(basename "$f" .wav)
    sox "$f" -n rate 44100 spectrogram -x 900 -y 300 -z 90 -t "$name$label" -c "" -o "$out/$name.png"
    echo "$out/$name.png"
done
