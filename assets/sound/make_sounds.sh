#!/bin/sh
# Sound recipes: every effect of the game, synthesised with sox (and espeak-ng for
# the spoken countdown). Usage: make_sounds.sh OUT_DIR
# Writes OUT_DIR/sound/*.wav|*.mp3 and OUT_DIR/nothing2play.wav. Every effect is
# normalised and faded in and out so it never clicks. sox runs with -R so noise
# comes out the same on every build; lame runs with fixed settings.
set -eu
out="$1"
mkdir -p "$out/sound"
tmp="$out/sound/.work"
rm -rf "$tmp"
mkdir -p "$tmp"
SOX="sox -R -q"
RATE="-r 44100 -c 1 -b 16"

# finish IN OUT FADE_IN FADE_OUT GAIN: normalise to GAIN dBFS and fade both ends.
finish() {
  $SOX "$1" $RATE "$2" fade t "$3" 0 "$4" norm "$5"
}

# change: rotate, hold and page turn - a short bright two-note blip.
$SOX -n $RATE "$tmp/a.wav" synth 0.05 sine 880 synth 0.05 sine amod 30 0
$SOX -n $RATE "$tmp/b.wav" synth 0.06 sine 1320
$SOX "$tmp/a.wav" "$tmp/b.wav" "$tmp/change.wav"
finish "$tmp/change.wav" "$out/sound/change.wav" 0.004 0.03 -4

# bianhuan_xialuo: a piece landing - a soft thud with a little click of wood.
$SOX -n $RATE "$tmp/thud.wav" synth 0.14 sine 150-60 synth 0.14 brownnoise mix
$SOX "$tmp/thud.wav" "$tmp/thud2.wav" lowpass 900 gain -3
finish "$tmp/thud2.wav" "$out/sound/bianhuan_xialuo.wav" 0.002 0.08 -3

# kill_line: rows cleared - a rising sparkle sweep.
$SOX -n $RATE "$tmp/sweep.wav" synth 0.45 sine 500-1800 synth 0.45 sine mix 1000-3600 tremolo 24 60
$SOX "$tmp/sweep.wav" "$tmp/sweep2.wav" gain -6 reverb 40 50 60 gain -3
finish "$tmp/sweep2.wav" "$out/sound/kill_line.wav" 0.01 0.2 -3

# 1: the drill - a buzzing grind.
$SOX -n $RATE "$tmp/drill.wav" synth 0.6 sawtooth 110 synth 0.6 whitenoise mix tremolo 18 70
$SOX "$tmp/drill.wav" "$tmp/drill2.wav" lowpass 2400 gain -6
finish "$tmp/drill2.wav" "$out/sound/1.wav" 0.02 0.15 -4

# 2: the melt - a warm descending bubble.
$SOX -n $RATE "$tmp/melt.wav" synth 0.7 sine 900-200 tremolo 9 80
$SOX "$tmp/melt.wav" "$tmp/melt2.wav" gain -6 reverb 30 gain -3
finish "$tmp/melt2.wav" "$out/sound/2.wav" 0.02 0.3 -4

# 3: best block - a magic arpeggio.
for n in 0 1 2 3; do
  f=$(echo "523.25 659.25 783.99 1046.5" | cut -d' ' -f$((n + 1)))
  $SOX -n $RATE "$tmp/arp$n.wav" synth 0.11 triangle "$f" fade t 0.003 0.11 0.05
done
$SOX "$tmp/arp0.wav" "$tmp/arp1.wav" "$tmp/arp2.wav" "$tmp/arp3.wav" "$tmp/arp.wav" gain -6 reverb 50 pad 0 0.3
finish "$tmp/arp.wav" "$out/sound/3.wav" 0.003 0.3 -4

# ready / go: the spoken countdown over a soft chime.
espeak_word() {
  espeak-ng -v en-us -s 150 -p 60 -a 160 -w "$tmp/$1_voice.wav" "$2"
  $SOX "$tmp/$1_voice.wav" $RATE "$tmp/$1_v.wav" gain -6 highpass 120 gain -6 reverb 20 pad 0.02 0.1
}
espeak_word ready "Ready"
espeak_word go "Go!"
$SOX -n $RATE "$tmp/chime_r.wav" synth 0.5 sine 660 fade t 0.005 0.5 0.45 gain -12
$SOX -n $RATE "$tmp/chime_g.wav" synth 0.5 sine 990 fade t 0.005 0.5 0.45 gain -12
$SOX -m "$tmp/ready_v.wav" "$tmp/chime_r.wav" "$tmp/ready_m.wav"
$SOX -m "$tmp/go_v.wav" "$tmp/chime_g.wav" "$tmp/go_m.wav"
finish "$tmp/ready_m.wav" "$out/sound/ready.wav" 0.005 0.08 -2
finish "$tmp/go_m.wav" "$out/sound/go.wav" 0.005 0.08 -2

# result: a won level - a bright major fanfare.
$SOX -n $RATE "$tmp/f1.wav" synth 0.16 triangle 523.25 synth 0.16 sine mix 1046.5
$SOX -n $RATE "$tmp/f2.wav" synth 0.16 triangle 659.25 synth 0.16 sine mix 1318.5
$SOX -n $RATE "$tmp/f3.wav" synth 0.6 triangle 783.99 synth 0.6 sine mix 1567.98 tremolo 6 20
$SOX "$tmp/f1.wav" "$tmp/f2.wav" "$tmp/f3.wav" "$tmp/fan.wav" gain -6 reverb 40 pad 0 0.3
finish "$tmp/fan.wav" "$out/sound/result.wav" 0.004 0.35 -3

# failed: a lost game - a soft falling minor phrase.
$SOX -n $RATE "$tmp/l1.wav" synth 0.25 triangle 392
$SOX -n $RATE "$tmp/l2.wav" synth 0.25 triangle 349.23
$SOX -n $RATE "$tmp/l3.wav" synth 0.7 triangle 311.13-261.63 tremolo 5 30
$SOX "$tmp/l1.wav" "$tmp/l2.wav" "$tmp/l3.wav" "$tmp/lost.wav" gain -6 reverb 40 pad 0 0.3
finish "$tmp/lost.wav" "$tmp/failed.wav" 0.004 0.4 -3

# star: stars appearing - a glittering ping.
$SOX -n $RATE "$tmp/st.wav" synth 0.5 sine 1568 synth 0.5 sine mix 2349 tremolo 30 40 fade t 0.003 0.5 0.47
$SOX "$tmp/st.wav" "$tmp/st2.wav" gain -6 reverb 50 pad 0 0.2
finish "$tmp/st2.wav" "$tmp/star.wav" 0.003 0.3 -4

# The two MP3 effects: constant bit rate, no tags that carry the time.
lame --quiet --noreplaygain -b 128 --cbr -t "$tmp/failed.wav" "$out/sound/failed.mp3"
lame --quiet --noreplaygain -b 128 --cbr -t "$tmp/star.wav" "$out/sound/star.mp3"

# nothing2play: a tenth of a second of near-silence that wakes the audio device.
$SOX -n $RATE "$out/nothing2play.wav" synth 0.1 sine 440 vol 0.0005

rm -rf "$tmp"
