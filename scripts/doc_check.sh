#!/usr/bin/env bash
# Checks the Markdown pages of a tree: every relative link reaches a file
# or directory (and, for a #anchor into a page, one of its headings), and
# every block fenced as ```sh runnable runs under `sh -e`, each in a fresh
# empty directory, with PROGRAM_DIR first on PATH (so `klinkum` in a block
# is the program just built).
#   doc_check.sh [--tree DIR] [PROGRAM_DIR]
# One line per fault, `PAGE:LINE: what`; exit 1 when there is one.
set -uo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --tree ]; then tree=$(cd "$2" && pwd); shift 2; fi
programs=${1:-}
[ -z "$programs" ] || programs=$(cd "$programs" && pwd)
cd "$tree" || exit 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pages: every *.md but those of build trees, release files and
# hidden directories.
mapfile -t pages < <(find . -mindepth 1 \( -name '.*' -o -name 'build*' -o -name dist \) -prune \
  -o -type f -name '*.md' -print | sed 's|^\./||' | LC_ALL=C sort)

# One pass per page: its headings' anchors (as the web view makes them:
# lower case, only letters, digits, blanks, _ and - kept, blanks as -, a
# repeated one numbered), its links outside code, its runnable blocks.
scan() {  # page, block-file prefix
  LC_ALL=C awk -v page="$1" -v blocks="$2" '
    function anchor(h,   s, i, c, out) {
      s = tolower(h); out = ""
      for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c ~ /[a-z0-9_ -]/ || c > "\177") out = out c
      }
      gsub(/ /, "-", out)
      if (out in seen) { seen[out]++; out = out "-" seen[out] } else seen[out] = 0
      return out
    }
    BEGIN { fence = ""; code = 0; prevBlank = 1; text = ""; n = 0 }
    {
      line = $0
      if (fence != "") {
        if (line ~ ("^ *" fence)) { fence = ""; if (out != "") close(out); out = "" }
        else if (out != "") print line > out
        text = text "\n"; next
      }
      # A fence stands at most three blanks in; four make it indented code.
      if (match(line, /^ ? ? ?(```+|~~~+)/)) {
        fence = substr(line, RSTART, RLENGTH); sub(/^ */, "", fence)
        info = substr(line, RSTART + RLENGTH); gsub(/^ +| +$/, "", info)
        out = ""
        if (info ~ /^sh +runnable$/) {
          out = blocks "." (++n); print "BLOCK\t" NR "\t" out
          printf "" > out
        }
        text = text "\n"; prevBlank = 0; next
      }
      # An indented block: four blanks after a blank line, or after its own lines.
      if (line ~ /^(    |\t)/ && (prevBlank || code)) { code = 1; text = text "\n"; next }
      code = 0
      prevBlank = (line ~ /^[ \t]*$/)
      if (line ~ /^#+ /) {
        h = line; sub(/^#+ +/, "", h); sub(/ +#* *$/, "", h); gsub(/`/, "", h)
        print "ANCHOR\t" anchor(h)
      }
      text = text line "\n"
    }
    END {
      # Code spans hide what they hold, across line ends too.
      while (match(text, /`[^`]*`/)) {
        span = substr(text, RSTART, RLENGTH); gsub(/[^\n]/, " ", span)
        text = substr(text, 1, RSTART - 1) span substr(text, RSTART + RLENGTH)
      }
      at = 0
      while (match(text, /\]\([^) \t\n]+\)/)) {
        before = substr(text, 1, RSTART); lines = gsub(/\n/, "\n", before)
        at += lines
        print "LINK\t" (at + 1) "\t" substr(text, RSTART + 2, RLENGTH - 3)
        text = substr(text, RSTART + RLENGTH)
      }
    }' "$1"
}

faults=0
fault() { echo "$1"; faults=$((faults + 1)); }

for page in "${pages[@]}"; do
  scan "$page" "$work/$(echo "$page" | tr / _)" >"$work/scan"
  sed -n 's/^ANCHOR\t//p' "$work/scan" >"$work/anchors.$(echo "$page" | tr / _)"
done

for page in "${pages[@]}"; do
  key=$(echo "$page" | tr / _)
  scan "$page" "$work/$key" >"$work/scan"
  dir=$(dirname "$page")
  while IFS=$'\t' read -r kind at what; do
    case $kind in
      LINK)
        case $what in
          [a-zA-Z]*:*|/*) continue ;;  # a web address, mail, an absolute path
        esac
        file=${what%%#*}
        frag=
        [ "$file" = "$what" ] || frag=${what#*#}
        if [ -z "$file" ]; then
          target=$page
        else
          target=$(realpath -m --relative-to=. "$dir/$file")
          if [ ! -e "$target" ]; then
            fault "$page:$at: $what: no such file"
            continue
          fi
        fi
        if [ -n "$frag" ] && [[ $target == *.md ]]; then
          anchors="$work/anchors.$(echo "$target" | tr / _)"
          grep -qxF -- "$frag" "$anchors" 2>/dev/null ||
            fault "$page:$at: $what: $target has no heading #$frag"
        fi
        ;;
      BLOCK)
        run=$(mktemp -d)
        if ! (cd "$run" && PATH="${programs:+$programs:}$PATH" timeout 60 sh -e "$what") \
          >"$work/out" 2>&1; then
          fault "$page:$at: the runnable block fails: $(tail -n 3 "$work/out" | sed "s|$what|block|g" | tr '\n' ' ')"
        fi
        rm -rf "$run"
        ;;
    esac
  done <"$work/scan"
done

echo "doc_check: ${#pages[@]} pages, $faults faults"
[ "$faults" = 0 ]
