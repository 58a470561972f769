#!/bin/sh
# Stands in for the desktop's URL opener: writes its argument count and each
# argument on a line of its own to the file named by FAKE_OPENER_OUT.
{
  printf '%s\n' "$#"
  for arg in "$@"; do printf '%s\n' "$arg"; done
} > "$FAKE_OPENER_OUT"
