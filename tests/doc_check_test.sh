#!/usr/bin/env bash
# The page checker on a tree of pages holding one fault of each kind, and
# what must pass: it names exactly the faults, and runs each runnable block
# in an empty directory of its own with the programs first on PATH.
#   doc_check_test.sh PATH-OF-doc_check.sh
set -uo pipefail
checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/doc" "$tree/programs" "$tree/build-x"
printf '#!/bin/sh\necho probe ran\n' >"$tree/programs/probe"
chmod +x "$tree/programs/probe"

cat >"$tree/README.md" <<'PAGE'
# Top page

See [the guide](doc/guide.md), [its part](doc/guide.md#a-part-of-it) and
[a missing
page](doc/missing.md), [no such part](doc/guide.md#no-part), [here](#top-page),
`[in code](nowhere.md)`, [a directory](doc) and [the web](https://example.org/x).

    [indented code](nowhere.md)

```sh runnable
test -z "$(ls -A)"
probe >made && test -s made
```

```sh runnable
test -z "$(ls -A)"
echo "this one fails"
false
```

```sh
not run: no marker
```

    ```sh runnable
    false: four blanks in, an example of the marker, not a block
    ```

## Top page
PAGE

cat >"$tree/doc/guide.md" <<'PAGE'
# Guide

## A part of it

Some `code with a [link](nowhere.md)
across a line end`.

## A part of it

Back to [the top](../README.md#top-page), [the repeated top](../README.md#top-page-1),
[the second part](#a-part-of-it-1), [a third](#a-part-of-it-2) and [a picture](pic.png).
PAGE
# Pages of build trees are not the project's.
echo '[broken](nowhere.md)' >"$tree/build-x/notes.md"

out=$(bash "$checker" --tree "$tree" "$tree/programs")
status=$?
want="README.md:15: the runnable block fails: this one fails 
README.md:5: doc/missing.md: no such file
README.md:5: doc/guide.md#no-part: doc/guide.md has no heading #no-part
doc/guide.md:11: #a-part-of-it-2: doc/guide.md has no heading #a-part-of-it-2
doc/guide.md:11: pic.png: no such file
doc_check: 2 pages, 5 faults"
if [ "$status" != 1 ] || [ "$(LC_ALL=C sort <<<"$out")" != "$(LC_ALL=C sort <<<"$want")" ]; then
  echo "doc_check exited $status with:"
  echo "$out"
  echo "expected exit 1 with:"
  echo "$want"
  exit 1
fi
echo "doc_check found each fault and nothing else"
