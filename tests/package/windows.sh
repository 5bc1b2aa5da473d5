#!/usr/bin/env bash
# The Windows packages, used under Wine as a user would, in a fresh Wine prefix:
#  - the winget manifest names the installer and the Scoop manifest the zip, each with its
#    SHA-256 and the release's version;
#  - the installer with /S puts the files into Program Files\Orvalen, a shortcut into the
#    Start menu, the verb "转换为图标" on .bmp .png .jpg .jpeg .gif .ico and the uninstall
#    entry into the registry; the shortcut starts orvalen.exe in its folder and the main
#    window comes up (DIST/screenshots/installed.png); the verb's command starts orvalen.exe
#    with the picture in its list (DIST/screenshots/verb.png); orvalen-cli.exe converts a
#    bitmap; the uninstall entry's QuietUninstallString removes the files, the shortcut, the
#    verb and the entry, and drive C is as it was before;
#  - the zip unpacked into a folder with Chinese characters in its name runs the same way
#    (DIST/screenshots/portable.png), writes nothing into its folder and registers no verb.
#   tests/package/windows.sh DIST
# Needs its own X display: xvfb-run -a -s "-screen 0 1024x768x24" tests/package/windows.sh DIST
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dist="$(cd "$1" && pwd)"
# shellcheck source=tests/package/common.sh
source "${root}/tests/package/common.sh"
version="$(sed -n 's/^project(Orvalen VERSION \([0-9.]*\) .*/\1/p' "${root}/CMakeLists.txt")"
setup="${dist}/orvalen-${version}-setup.exe"
zip="${dist}/orvalen-${version}-win64.zip"
main_title='Orvalen 3.0---Tarnwick汉化版'
picture_types=(.bmp .png .jpg .jpeg .gif .ico)
associations='HKEY_LOCAL_MACHINE\Software\Classes\SystemFileAssociations'
verb_name=Orvalen.ConvertToIcon
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvalen'
installed_files=(LICENSE.txt orvalen-cli.exe orvalen.exe readme.rtf uninstall.exe 说明.txt)
zipped_files=(LICENSE.txt orvalen-cli.exe orvalen.exe readme.rtf 说明.txt)

work="${root}/build/package-test/windows"
# What reads the list of a running orvalen.exe, beside the build's programs.
list_rows="${root}/build/win/bin/orvalen_list_rows.exe"
cmake --build "${root}/build/win" --target orvalen_list_rows >/dev/null
rm -rf "${work}"
mkdir -p "${work}" "${dist}/screenshots"
export ORVALEN_WINEPREFIX="${work}/wineprefix"
stop_wine() { WINEPREFIX="${ORVALEN_WINEPREFIX}" wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
win() { "${root}/scripts/wine/wine-run.sh" "$@"; }
wait_for_wine() { WINEPREFIX="${ORVALEN_WINEPREFIX}" timeout 60 wineserver -w; }
echo "fresh Wine prefix ${ORVALEN_WINEPREFIX}"
"${root}/scripts/wine/wine-prefix.sh" "${ORVALEN_WINEPREFIX}"
# The fonts a Chinese Windows has, so that the screenshots show the texts.
"${root}/scripts/wine/wine-fonts.sh" "${ORVALEN_WINEPREFIX}"
drive_c="${ORVALEN_WINEPREFIX}/drive_c"
program_files="${drive_c}/Program Files/Orvalen"
shortcut="${drive_c}/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvalen.lnk"

# Everything on drive C but the temporary folders.
drive_c_listing() { (cd "${drive_c}" && find . -path '*/Temp' -prune -o -print | sort); }

# The names in FOLDER, sorted, one per line.
listing() { (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort); }
expect_listing() {  # expect_listing FOLDER NAME...: FOLDER holds exactly these
  local want
  want="$(printf '%s\n' "${@:2}" | LC_ALL=C sort)"
  [ "$(listing "$1")" = "${want}" ] || fail "$1 holds $(listing "$1" | tr '\n' ' '), not ${want//$'\n'/ }"
}

# The id of the program's main window once it is shown; fails after 30 s.
wait_for_main_window() {
  local id
  for _ in $(seq 1 150); do
    for id in $(xdotool search --onlyvisible --name '^Orvalen' 2>/dev/null); do
      [ "$(xdotool getwindowname "${id}" 2>/dev/null)" = "${main_title}" ] && { echo "${id}"; return 0; }
    done
    sleep 0.2
  done
  return 1
}

# The working folder of orvalen.exe running in this Wine prefix (Wine keeps the process's
# folder in step with its Windows current directory).
program_folder() {
  local process
  for process in /proc/[0-9]*; do
    { tr '\0' '\n' <"${process}/environ"; } 2>/dev/null \
      | grep -qxF "WINEPREFIX=${ORVALEN_WINEPREFIX}" || continue
    { tr '\0' '\n' <"${process}/cmdline"; } 2>/dev/null | grep -qE '(^|[\\/])orvalen\.exe$' || continue
    readlink "${process}/cwd"
    return 0
  done
  return 1
}

# expect_main_window FOLDER SHOT: orvalen.exe, just started, shows its main window and runs
# in FOLDER; takes the screenshot SHOT, then ends it with Escape.
expect_main_window() {
  local id folder
  id="$(wait_for_main_window)" || fail "the main window \"${main_title}\" did not come up"
  folder="$(program_folder)" || fail "orvalen.exe is not running"
  [ "${folder}" = "$1" ] || fail "orvalen.exe runs in ${folder}, not in $1"
  sleep 1.5   # let it finish drawing
  import -window root "$2"
  xdotool key --window "${id}" Escape 2>/dev/null
  wait_for_wine || fail "orvalen.exe did not end on Escape"
  ok "the main window came up, orvalen.exe ran in its folder: $2"
}

# expect_cli_converts CLI FOLDER: the Windows command-line converter CLI turns a bitmap with
# a Chinese name, in the new folder FOLDER, into an icon, and says its version.
expect_cli_converts() {
  local folder="$2" said
  mkdir -p "${folder}"
  make_bitmap "${folder}/标志.bmp" 40 30
  said="$(cd "${folder}" && win "$1" -s 32 -d 24 --no-transparent 标志.bmp </dev/null)" \
    || fail "$1 failed: ${said}"
  expect_icon "${folder}/标志.ico" 32 24
  said="$(win "$1" -V </dev/null | tr -d '\r')"
  [ "${said}" = "orvalen-cli ${version}" ] || fail "$1 -V says '${said}'"
  ok "$1 converts a bitmap (icotool reads the icon) and says version ${version}"
}

# The version resource of orvalen.exe, read with icoutils' wrestool, as KEY=VALUE lines.
version_strings() {
  wrestool -x --raw -t16 "$1" | python3 -c '
import re, sys
text = sys.stdin.buffer.read().decode("utf-16-le", "replace")
for key, value in re.findall(r"([A-Za-z]+)\x00+([^\x00]+)\x00", text):
    print(f"{key}={value}")'
}

# The verbs of ours under ROOT (HKEY_LOCAL_MACHINE by default), one line per picture type:
# "TYPE|TEXT|COMMAND", sorted. The key is exported to a file (in UTF-16), since reg prints
# to a pipe in the code page.
our_verbs() {
  local exported="${work}/associations.reg"
  rm -f "${exported}"
  win reg export "${associations/HKEY_LOCAL_MACHINE/${1:-HKEY_LOCAL_MACHINE}}" 'Z:'"${exported//\//\\}" /y </dev/null >/dev/null 2>&1 || true
  [ -f "${exported}" ] || return 0
  python3 - "${exported}" "${verb_name}" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-16").read()
verbs = {}
for key, body in re.findall(r"^\[([^\]]+)\]\r?\n((?:.+\r?\n?)*)", text, re.M):
    m = re.search(r"SystemFileAssociations\\([^\\]+)\\shell\\" + re.escape(sys.argv[2]) + r"(\\command)?$", key)
    if not m:
        continue
    value = re.search(r'^@="((?:[^"\\]|\\.)*)"', body, re.M)
    value = re.sub(r"\\(.)", r"\1", value.group(1)) if value else ""
    verbs.setdefault(m.group(1), ["", ""])[1 if m.group(2) else 0] = value
for kind in sorted(verbs):
    print("|".join([kind] + verbs[kind]))
PY
}

registry_value() {  # registry_value NAME: the value NAME of the uninstall key
  win reg query "${uninstall_key}" /v "$1" </dev/null 2>/dev/null | tr -d '\r' \
    | sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}

echo "== the winget and Scoop manifests"
python3 - "${dist}" "${setup}" "${zip}" "${version}" <<'PY' || fail "the manifests do not match the packages"
import hashlib, json, os, re, sys
dist, setup, zip_file, version = sys.argv[1:]
def sha256(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()
def check(what, found, wanted):
    if found != wanted:
        sys.exit(f"FAIL: {what} is {found!r}, not {wanted!r}")
winget = open(os.path.join(dist, "Orvalen.Orvalen.yaml"), encoding="utf-8").read()
field = lambda name: (re.findall(rf"^\s*(?:- )?{name}: (.*)$", winget, re.M) or [None])[0]
check("winget's PackageVersion", field("PackageVersion"), version)
check("winget's InstallerSha256", (field("InstallerSha256") or "").lower(), sha256(setup))
check("winget's installer", (field("InstallerUrl") or "").rsplit("/", 1)[-1], os.path.basename(setup))
check("winget's InstallerType", field("InstallerType"), "nullsoft")
scoop = json.load(open(os.path.join(dist, "orvalen.json"), encoding="utf-8"))
check("Scoop's version", scoop["version"], version)
check("Scoop's hash", scoop["architecture"]["64bit"]["hash"], sha256(zip_file))
check("Scoop's zip", scoop["architecture"]["64bit"]["url"].rsplit("/", 1)[-1], os.path.basename(zip_file))
PY
ok "the winget manifest holds the installer's SHA-256, the Scoop manifest the zip's"

echo "== ${setup##*/} /S"
before="$(drive_c_listing)"
win "${setup}" /S </dev/null || fail "the installer failed"
wait_for_wine
expect_listing "${program_files}" "${installed_files[@]}"
[ -f "${shortcut}" ] || fail "no Start-menu shortcut ${shortcut}"
ok "installed files and the Start-menu shortcut"

install_dir='C:\Program Files\Orvalen'
bytes="$(cat "${program_files}"/* | wc -c)"
declare -A expected=(
  [DisplayName]=Orvalen
  [DisplayVersion]="${version}"
  [Publisher]='the Orvalen authors'
  [DisplayIcon]="${install_dir}\\orvalen.exe,0"
  [UninstallString]="\"${install_dir}\\uninstall.exe\""
  [QuietUninstallString]="\"${install_dir}\\uninstall.exe\" /S"
  [EstimatedSize]="$(printf '0x%x' $(( bytes / 1024 )))"
)
for name in "${!expected[@]}"; do
  value="$(registry_value "${name}")"
  [ "${value}" = "${expected[${name}]}" ] || fail "${name} is '${value}', not '${expected[${name}]}'"
done
ok "the uninstall key holds ${!expected[*]}"

verb_command="\"${install_dir}\\orvalen.exe\" \"%1\""
expected_verbs="$(for type in "${picture_types[@]}"; do echo "${type}|转换为图标|${verb_command}"; done \
  | LC_ALL=C sort)"
[ "$(our_verbs)" = "${expected_verbs}" ] \
  || fail "the verbs are not \"转换为图标\" on ${picture_types[*]}: $(our_verbs)"
ok "the verb \"转换为图标\" runs ${verb_command} on ${picture_types[*]}"

strings="$(version_strings "${program_files}/orvalen.exe")"
for line in ProductName=Orvalen "ProductVersion=${version}" "FileVersion=${version}" \
  OriginalFilename=orvalen.exe 'FileDescription=Orvalen 位图转图标工具' \
  'LegalCopyright=Copyright (c) the Orvalen authors. MIT License.'; do
  grep -qxF "${line}" <<<"${strings}" || fail "the version resource has no ${line}: ${strings}"
done
ok "the version resource of orvalen.exe says ${version}"

echo "== the Start-menu shortcut starts orvalen.exe"
win start 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Orvalen.lnk' </dev/null
expect_main_window "${program_files}" "${dist}/screenshots/installed.png"
expect_cli_converts "${install_dir}\\orvalen-cli.exe" "${work}/图片 安装版"

echo "== the verb on a picture starts orvalen.exe with it in the list"
picture="${work}/图片 右键/标志.png"
mkdir -p "${picture%/*}"
convert -size 32x32 xc:blue "${picture}"
windows_picture="Z:${picture//\//\\}"
command="$(our_verbs | sed -n 's/^\.png|[^|]*|//p')"
[[ "${command}" =~ ^\"([^\"]+)\"\ \"%1\"$ ]] || fail "the verb's command is ${command}"
(win "${BASH_REMATCH[1]}" "${windows_picture}" </dev/null >/dev/null 2>&1 &)
id="$(wait_for_main_window)" || fail "the verb brought no main window"
listed="$(win "${list_rows}" </dev/null | tr -d '\r')" \
  || fail "the list of orvalen.exe cannot be read"
[ "${listed}" = "${windows_picture}" ] || fail "orvalen.exe lists '${listed}', not ${windows_picture}"
sleep 1.5   # let it finish drawing
import -window root "${dist}/screenshots/verb.png"
xdotool key --window "${id}" Escape 2>/dev/null
wait_for_wine || fail "orvalen.exe did not end on Escape"
ok "the verb's command started orvalen.exe listing ${windows_picture}: ${dist}/screenshots/verb.png"

echo "== uninstall with the QuietUninstallString"
quiet="$(registry_value QuietUninstallString)"
[[ "${quiet}" =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "QuietUninstallString '${quiet}' is no quoted command"
read -ra switches <<<"${BASH_REMATCH[2]}"
win "${BASH_REMATCH[1]}" "${switches[@]}" </dev/null || fail "the uninstaller failed"
wait_for_wine   # the uninstaller goes on from a copy of itself
[ ! -e "${program_files}" ] || fail "${program_files} is still there: $(listing "${program_files}")"
[ ! -e "${shortcut}" ] || fail "the Start-menu shortcut is still there"
win reg query "${uninstall_key}" </dev/null >/dev/null 2>&1 && fail "the uninstall key is still there"
[ -z "$(our_verbs)" ] || fail "the verb is still there: $(our_verbs)"
diff <(echo "${before}") <(drive_c_listing) >&2 || fail "drive C is not as it was before the install"
ok "uninstalled: no file, shortcut, verb or key left, drive C as before"

echo "== ${zip##*/} unpacked into a folder with a Chinese name"
portable="${work}/便携 Orvalen"
mkdir -p "${portable}"
unzip -q "${zip}" -d "${portable}"
expect_listing "${portable}" "${zipped_files[@]}"
[ "$(head -c 3 "${portable}/说明.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] \
  || fail "说明.txt does not start with a byte order mark"
(cd "${portable}" && win orvalen.exe </dev/null >/dev/null 2>&1 &)
expect_main_window "${portable}" "${dist}/screenshots/portable.png"
expect_cli_converts "Z:${portable//\//\\}\\orvalen-cli.exe" "${work}/图片 便携版"
expect_listing "${portable}" "${zipped_files[@]}"
ok "the portable programs wrote nothing into their folder"
[ -z "$(our_verbs)$(our_verbs HKEY_CURRENT_USER)" ] || fail "the zip registered a verb"
ok "the portable programs registered no verb"
