#!/usr/bin/env bash
# Builds what is missing and makes the packages of Orvalen in DIST (build/dist):
#   orvalen-<version>-win64.zip       orvalen.exe, orvalen-cli.exe, readme.rtf, 说明.txt and
#                                     LICENSE.txt, to run from any folder
#   orvalen-<version>-setup.exe       the same files as an installer (NSIS); /S is silent
#   orvalen-cli_<version>_<arch>.deb  the command-line converter with its manual page
#   SHA256SUMS                        of the three
#   Orvalen.Orvalen.yaml              the winget manifest of the installer, with its SHA-256
#   orvalen.json                      the Scoop manifest of the zip, with its SHA-256
# <version> is the one in project() of CMakeLists.txt. The manifests name the files under
# ORVALEN_DOWNLOAD_URL, where the release is published; without it, under a placeholder in
# the reserved .invalid domain, to be set before they are published. Every time stored in
# the zip and the .deb is SOURCE_DATE_EPOCH (by default the last commit's), so two runs on
# the same build give the same files byte for byte.
#   scripts/package.sh [DIST]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"
scripts/install-deps.sh
dist="$(realpath -m "${1:-build/dist}")"
jobs="$(nproc)"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null)" || {
    echo "package.sh: not a git checkout; set SOURCE_DATE_EPOCH to the release's time" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH

echo "== building what the packages hold"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native -j "${jobs}" --target orvalen-cli orvalen_cli_docs
cmake -S . -B build/win -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="${root}/cmake/mingw-w64.cmake" >/dev/null
cmake --build build/win -j "${jobs}" --target orvalen_exe orvalen-cli

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/native/CMakeCache.txt)"
zip="orvalen-${version}-win64.zip"
setup="orvalen-${version}-setup.exe"
mkdir -p "${dist}"
rm -f "${dist}"/orvalen-*-win64.zip "${dist}"/orvalen-*-setup.exe "${dist}"/orvalen-cli_*.deb \
  "${dist}/SHA256SUMS" "${dist}/Orvalen.Orvalen.yaml" "${dist}/orvalen.json"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

echo "== ${zip}"
cmake --install build/win --prefix "${work}/win" --strip >/dev/null
find "${work}/win" -exec touch -h -d "@${SOURCE_DATE_EPOCH}" {} +
python3 packaging/make-zip.py "${work}/win" "${dist}/${zip}"

echo "== ${setup}"
makensis -V2 -INPUTCHARSET UTF8 -DCONFIG="${root}/build/win/packaging/windows/setup-config.nsh" \
  -DSTAGE="${work}/win" -DOUTFILE="${dist}/${setup}" packaging/windows/orvalen.nsi

echo "== the winget and Scoop manifests"
download_url="${ORVALEN_DOWNLOAD_URL:-https://orvalen.invalid/releases/v${version}}"
python3 packaging/make-manifests.py "${version}" "${download_url}" "${dist}/${setup}" \
  "${dist}/${zip}" "${dist}"

echo "== the .deb"
cpack --config build/native/CPackConfig.cmake -B "${work}/deb" >/dev/null
mv "${work}"/deb/orvalen-cli_*.deb "${dist}/"

cd "${dist}"
sha256sum "${zip}" "${setup}" orvalen-cli_*.deb > SHA256SUMS
echo "== in ${dist}:"
cat SHA256SUMS
