# Colour counts of a screenshot, for the tests that look at the show in a
# window: source this file. Each function prints one number.

# pixelCount PICTURE: all its pixels.
pixelCount() { identify -format '%w %h' "$1" | awk '{ print $1 * $2 }'; }

# colourCount PICTURE R,G,B TOLERANCE: the pixels whose red, green and blue
# each lie within TOLERANCE of R,G,B (a 16-bit surface rounds the colours).
colourCount() {
  convert "$1" -format %c histogram:info:- |
    awk -v want="$2" -v tolerance="$3" '
      function off(a, b) { return a > b ? a - b : b - a }
      BEGIN { split(want, w, ",") }
      { split($2, c, /[(),]/); sub(":", "", $1)
        if (off(c[2], w[1]) <= tolerance && off(c[3], w[2]) <= tolerance &&
            off(c[4], w[3]) <= tolerance) n += $1 }
      END { print n + 0 }'
}

# violetCount PICTURE: the pixels of the logo's violet ramp (red and blue
# alike, green well below) in the middle third, where the column swings.
violetCount() {
  convert "$1" -gravity center -crop 34%x100%+0+0 -format %c histogram:info:- |
    awk '{ split($2, c, /[(),]/); sub(":", "", $1)
           if (c[2] - c[3] > 20 && c[2] - c[4] < 10 && c[4] - c[2] < 10) n += $1 }
         END { print n + 0 }'
}

# showsBoardAndLogo PICTURE TOLERANCE: the board's colours 252 and 253 (DAC
# 9,14,23 and 17,32,44) each cover a good part of the picture (the rest is
# the seams between them and the layers over them), and the logo's violet
# shows. Prints what it found; fails, saying why, when it is not so.
showsBoardAndLogo() {
  local total count violet colour
  total=$(pixelCount "$1")
  for colour in '36,57,93' '69,130,178'; do
    count=$(colourCount "$1" "$colour" "$2")
    [ "$count" -gt $((total / 5)) ] || { echo "colour $colour covers $count of $total pixels"; return 1; }
  done
  violet=$(violetCount "$1")
  [ "$violet" -gt $((total / 50)) ] || { echo "the logo's colours cover only $violet of $total pixels"; return 1; }
  echo "the board's colours and $violet pixels of the logo's violet of $total"
}
