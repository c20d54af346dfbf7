#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages.
set -euo pipefail
packages=(
  cmake g++ clang libclang-rt-dev make pkg-config  # build; clang for libFuzzer
  clang-format                                      # the format check of the tests
  libgtest-dev libgmock-dev                         # unit tests
  libasound2-dev libsdl2-dev                        # speaker sound output (SDL where ALSA fails)
  lrzsz socat tmux sox                              # real peers and e2e tests
  asciinema                                         # plays session recordings back in a test
  libvterm-dev                                      # reference for the ANSI benchmark
  libssh-dev libssh-gcrypt-4 openssh-server         # ssh: lines (headers, gcrypt flavour); a real sshd
  libwslay-dev nettle-dev libssl-dev python3-websockets openssl  # ws:// lines; a real server for their tests
  libpng-dev zlib1g-dev console-setup-linux         # screen pictures: PNG, VGA console fonts
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
