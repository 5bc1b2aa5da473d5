#!/usr/bin/env bash
# Installs the Debian packages that building and testing Orvalen need, if any is missing.
# Debian 12; needs root (or sudo).
set -euo pipefail

packages=(
  # native engine, command-line converter, tests, benchmarks, fuzzing
  cmake g++ make libgtest-dev googletest libbenchmark-dev clang libclang-rt-14-dev
  # PNG: zlib inflates and deflates (natively and for Windows); pngcheck judges our PNGs
  zlib1g-dev libz-mingw-w64-dev pngcheck
  # JPEG and GIF pictures on Linux: libjpeg-turbo and giflib
  libjpeg62-turbo-dev libgif-dev
  # Windows program: cross compiler, Wine, a display, and the tools that judge our icons
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 xvfb xauth xdotool
  imagemagick icoutils fonts-wqy-microhei python3 python3-pil hyperfine
  # helpers the scripts use, and the lint step (scripts/lint.sh)
  util-linux procps locales shellcheck clang-format
  # packages: the installer, the .deb (dpkg-shlibdeps) and what checks them as a user would
  nsis dpkg-dev lintian man-db groff-base unzip
  # Wine's own fonts (title-bar buttons, Tahoma): without them the Windows program's
  # captions show letters where their buttons belong
  fonts-wine
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Windows program runs under Wine in the Chinese locale (code page 936); Wine needs the
# UTF-8 locale itself to exist to create files with Chinese names.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  echo "Generating the zh_CN.UTF-8 locale"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" sed -i 's/^# *\(zh_CN\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN\.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
