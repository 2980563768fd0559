#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Mivolt needs.
# Idempotent: when everything is already installed it only asks dpkg and returns.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config ccache
  # libraries the program links
  libwxgtk3.2-dev libboost-dev nlohmann-json3-dev libssl-dev zlib1g-dev
  libmusicbrainz5-dev libdiscid-dev libcurl4-openssl-dev libexpat1-dev libxxhash-dev ca-certificates
  # external tools the program runs
  libchromaprint-tools
  # tests: GoogleTest, a display for GUI tests, other readers for interoperability tests
  googletest libgtest-dev libgmock-dev xvfb xauth
  python3 python3-mutagen libimage-exiftool-perl openssl
  # tests: the installed desktop entry is checked with desktop-file-validate
  desktop-file-utils
  # the start-as-one-image test follows the program's execve calls
  strace
  # benchmarks: TagLib, a reference reader for the load's speed (the program never links it)
  libtag1-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
