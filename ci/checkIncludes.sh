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

# The C++ sources git tracks, optionally only those under the given folders.
sources() {
  git ls-files "$@" | grep -E '\.(h|cpp)$' || true
}

# Reports RULE with the offending lines when there are any.
report() {
  local rule=$1 found=$2
  if [ -n "$found" ]; then
    echo "$rule:"
    echo "$found"
    status=1
  fi
}

# The project includes ("...") of the files under FOLDER that do not
# match ALLOWED, an extended regular expression of include paths.
foreignIncludes() {
  local folder=$1 allowed=$2 files
  files=$(sources "$folder/*")
  [ -z "$files" ] || grep -n -E '#include +"' $files | grep -v -E "#include +\"($allowed)" || true
}

# The files outside the folders of EXCEPT (a regular expression of paths)
# that include something matching PATTERN.
includersOutside() {
  local except=$1 pattern=$2
  sources | grep -v -E "$except" | xargs grep -n -E "$pattern" 2>/dev/null || true
}

show=$(sources 'frame/*' 'effects/*' 'music/*' 'assets/*')
report "show code may include only platform/, the show's folders, standard headers and opl2/registers.h" \
  "$([ -z "$show" ] || grep -n -E '#include +["<](host|tools|opl2|SDL|unistd|sys/|windows)' $show |
       grep -v -E '#include +"opl2/registers\.h"' || true)"
# The register map is shared with the show, so it stays freestanding.
report "opl2/registers.h includes nothing but <cstdint> (the show's code includes it)" \
  "$(grep -n -E '#include' opl2/registers.h | grep -v -E '#include +<cstdint>' || true)"
report "the machine (platform/) includes only its own headers and standard headers" \
  "$(foreignIncludes platform 'platform/')"
report "the chip model (opl2/) includes only its own headers and the standard library" \
  "$(foreignIncludes opl2 'opl2/')"
report "the emulated PC (host/pc/) includes only itself, platform/ and opl2/" \
  "$(foreignIncludes host/pc '(host/pc|platform|opl2)/')"
report "only the window program (and its tests and benchmarks) may include host/window/" \
  "$(includersOutside '^(host/window|tests|bench)/' '#include +"host/window/')"
report "only host/window/sdl/ and the audio device (host/audio/audioOutput.cpp) may include SDL" \
  "$(includersOutside '^host/(window/sdl/|audio/audioOutput\.cpp$)' '#include +[<"]SDL')"
report "only host/video/ (and the tests that read its files) may include FFmpeg" \
  "$(includersOutside '^(host/video|tests)/' '#include +<lib(av|sw)')"
exit $status
