#!/usr/bin/env bash
# Seeds of the fuzz targets, one folder per target under the given folder: the sample game's
# files that target reads, the small seeds of fuzz/seeds/<target>/ where the sample game has
# none, and short audio and video clips made with ffmpeg. Run by `make fuzz`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
sample=$root/SampleGame
resources=$sample/Resources

# seed TARGET FILE...: copies the files that exist into the target's folder.
seed() {
  local target=$1
  shift
  mkdir -p "$out/$target"
  for file in "$@"; do
    if [ -f "$file" ]; then cp "$file" "$out/$target/"; fi
  done
}

seed json_file "$resources"/Scenes/*.scene "$resources"/Boards/*.board
seed scene "$resources"/Scenes/*.scene
seed image_bytes "$resources"/Textures/*
seed dds_file "$resources"/Textures/*.bkt
seed bkm_model "$resources"/Models/*.bkm
seed config "$resources"/Config/config.ini
seed global_variables "$sample"/GlobalVariableFile.txt
seed audio "$resources"/Audio/*
# The board targets read their input under one path: each sample board is stored under it.
for target in board object; do
  mkdir -p "$out/$target"
  for board in "$resources"/Boards/*.board; do
    sed 's#"Resources/Boards/[^"]*\.board"#"Resources/Boards/Fuzz.board"#g' "$board" >"$out/$target/$(basename "$board")"
  done
done
for folder in "$root"/fuzz/seeds/*/; do
  seed "$(basename "$folder")" "$folder"*
done
# An imgui.ini of more windows than the editor reads (it takes the first 4096), some of them
# twice, then the dock section.
awk 'BEGIN {
  for (i = 0; i < 5000; i++) printf "[Window][W%d]\nPos=%d,60\n", i % 4500, i % 1000
  printf "[BraskDock][Layout]\nLeft=300\nPane=Right,2,*Profiler\n"
}' >"$out/imgui_ini/many_sections.ini"

# Clips the sample game has none of: a short tone as MP3 and a few frames of video in the
# containers and codecs a game is likely to ship.
ffmpeg_to() {
  local file=$1
  shift
  [ -f "$file" ] || ffmpeg -nostdin -loglevel error -y "$@" "$file"
}
mkdir -p "$out/audio" "$out/video"
ffmpeg_to "$out/audio/tone.mp3" -f lavfi -i "sine=frequency=440:duration=0.2:sample_rate=22050" -b:a 32k
ffmpeg_to "$out/audio/stereo.wav" -f lavfi -i "sine=frequency=440:duration=0.05:sample_rate=8000" -ac 2 -c:a pcm_u8
ffmpeg_to "$out/audio/adpcm.wav" -f lavfi -i "sine=frequency=440:duration=0.05:sample_rate=8000" -c:a adpcm_ima_wav
clip=(-f lavfi -i "testsrc=size=32x24:rate=25:duration=0.2")
ffmpeg_to "$out/video/mpeg4.mp4" "${clip[@]}" -c:v mpeg4 -pix_fmt yuv420p
ffmpeg_to "$out/video/mpeg1.mpg" "${clip[@]}" -c:v mpeg1video -f mpeg
ffmpeg_to "$out/video/mjpeg.avi" "${clip[@]}" -c:v mjpeg -pix_fmt yuvj420p
if [ -f "$root/tests/components/data/red32x24.mp4" ]; then cp "$root/tests/components/data/red32x24.mp4" "$out/video/"; fi
