#!/usr/bin/env bash
# The dependency rules the build relies on: the show's code (frame/,
# effects/, music/, assets/) includes only platform/, its own folders,
# standard headers and the chip's register map (opl2/registers.h, which is
# constants only and freestanding); the machine (platform/) only itself and
# standard headers, nothing of the show; the chip model (opl2/) only itself
# and the standard library; nothing but the window program's SDL presenter
# (host/window/sdl/) and the audio device (host/audio/audioOutput.cpp)
# includes SDL, and nothing but the video writer FFmpeg; the emulated PC
# (host/pc/) includes only itself, the machine and the chip model, so the
# web page builds it without the sound renderer's resampler; the window
# program's code (host/window/) is included by no other program, only by
# its tests and benchmarks (sound out for everyone is host/audio/).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
status=0
show=$(git ls-files 'frame/*' 'effects/*' 'music/*' 'assets/*' | grep -E '\.(h|cpp)$' || true)
if [ -n "$show" ]; then
  bad=$(grep -n -E '#include +["<](host|tools|opl2|SDL|unistd|sys/|windows)' $show |
    grep -v -E '#include +"opl2/registers\.h"' || true)
  if [ -n "$bad" ]; then
    echo "show code may include only platform/, the show's folders, standard headers and opl2/registers.h:"
    echo "$bad"
    status=1
  fi
fi
# The register map is shared with the show, so it stays freestanding.
bad=$(grep -n -E '#include' opl2/registers.h | grep -v -E '#include +<cstdint>' || true)
if [ -n "$bad" ]; then
  echo "opl2/registers.h includes nothing but <cstdint> (the show's code includes it):"
  echo "$bad"
  status=1
fi
machine=$(git ls-files 'platform/*' | grep -E '\.(h|cpp)$' || true)
if [ -n "$machine" ]; then
  bad=$(grep -n -E '#include +"' $machine | grep -v -E '#include +"platform/' || true)
  if [ -n "$bad" ]; then
    echo "the machine (platform/) includes only its own headers and standard headers:"
    echo "$bad"
    status=1
  fi
fi
chip=$(git ls-files 'opl2/*' | grep -E '\.(h|cpp)$' || true)
if [ -n "$chip" ]; then
  bad=$(grep -n -E '#include +"' $chip | grep -v -E '#include +"opl2/' || true)
  if [ -n "$bad" ]; then
    echo "the chip model (opl2/) includes only its own headers and the standard library:"
    echo "$bad"
    status=1
  fi
fi
pc=$(git ls-files 'host/pc/*' | grep -E '\.(h|cpp)$' || true)
if [ -n "$pc" ]; then
  bad=$(grep -n -E '#include +"' $pc | grep -v -E '#include +"(host/pc|platform|opl2)/' || true)
  if [ -n "$bad" ]; then
    echo "the emulated PC (host/pc/) includes only itself, platform/ and opl2/:"
    echo "$bad"
    status=1
  fi
fi
window=$(git ls-files | grep -E '\.(h|cpp)$' | grep -v -E '^(host/window|tests|bench)/' | xargs grep -n -E '#include +"host/window/' 2>/dev/null || true)
if [ -n "$window" ]; then
  echo "only the window program (and its tests and benchmarks) may include host/window/:"
  echo "$window"
  status=1
fi
sdl=$(git ls-files | grep -E '\.(h|cpp)$' | grep -v -E '^host/(window/sdl/|audio/audioOutput\.cpp$)' | xargs grep -l -E '#include +[<"]SDL' 2>/dev/null || true)
if [ -n "$sdl" ]; then
  echo "only host/window/sdl/ and the audio device (host/audio/audioOutput.cpp) may include SDL: $sdl"
  status=1
fi
ffmpeg=$(git ls-files | grep -E '\.(h|cpp)$' | grep -v -E '^(host/video|tests)/' | xargs grep -l -E '#include +<lib(av|sw)' 2>/dev/null || true)
if [ -n "$ffmpeg" ]; then
  echo "only host/video/ (and the tests that read its files) may include FFmpeg: $ffmpeg"
  status=1
fi
exit $status
