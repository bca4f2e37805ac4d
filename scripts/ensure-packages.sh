#!/usr/bin/env bash
# Makes sure the Debian packages of the given lists (files of ci/, one
# package a line) are installed: installs the missing ones with apt-get when
# run as root, and otherwise prints the exact apt-get line to run and fails.
#   scripts/ensure-packages.sh LIST...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ $# -eq 0 ]; then
  echo "usage: ensure-packages.sh LIST... (e.g. ci/apt-packages.txt)" >&2
  exit 2
fi
wanted=()
for list in "$@"; do
  [ -f "$here/$list" ] || { echo "ensure-packages.sh: no package list $list" >&2; exit 2; }
  mapfile -t -O "${#wanted[@]}" wanted < <(grep -v -E '^\s*(#|$)' "$here/$list")
done
missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
