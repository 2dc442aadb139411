#!/bin/sh
# Installs the Debian packages the build and the tests need; only those missing.
# Quiet when everything is present. Later components add their packages here.
# The codec and tag tools at the end make the files the tests read and read
# the files the program writes.
set -eu

PACKAGES="
build-essential cmake ninja-build ccache mold pkg-config make git python3 libx11-dev
qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-declarative-dev
qt6-5compat-dev qt6-svg-dev libqt6opengl6-dev libgl-dev qtkeychain-qt6-dev
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth xdotool openbox
libopus-dev libopusfile-dev libopusenc-dev libogg-dev libvorbis-dev
libmp3lame-dev libmpg123-dev libwavpack-dev libsoxr-dev libexpat1-dev libpcre3-dev zlib1g-dev libsndfile1-dev
libtinyxml2-dev libnanomsg-dev libfmt-dev libflac-dev libfftw3-dev libebur128-dev
liblapacke-dev libopenblas-dev librubberband-dev
libavcodec-dev libavformat-dev libswresample-dev libavutil-dev
libabsl-dev ffmpeg
libasound2-dev libjack-jackd2-dev
lame twolame mpg123 vorbis-tools opus-tools wavpack flac sox
eyed3 python3-mutagen id3v2 atomicparsley
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing
