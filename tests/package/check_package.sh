#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks it as a user's
# system would see it:
#   check_package.sh SOURCE_DIR BUILD_DIR PACKAGE_VERSION
# lintian, desktop-file-validate and appstreamcli find nothing to say; the
# package holds exactly tests/package/expected_files.txt; then, in a throw-away
# Debian root made by debootstrap from this machine's apt sources (or, where
# that cannot be made, on this machine, removed again afterwards), apt installs
# it with every dependency, kinloom-cmd answers, the window paints its setup
# screen under Xvfb, AppStream finds it, and apt-get remove leaves nothing of it
# but the user's data folder.
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
version=$3
here="$source_dir/tests/package"
deb="$build_dir/kinloom_${version}_$(dpkg --print-architecture).deb"
app_id=org.kinloom.Kinloom

step() { printf '== %s\n' "$*"; }
trap 'printf "FAIL: line %s: %s\n" "$LINENO" "$BASH_COMMAND" >&2' ERR
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

# Installing a package and making a root both need root.
if [ "$(id -u)" != 0 ]; then
    echo "skipped: the package check installs packages, and needs root"
    exit 77
fi

# One check at a time per build folder: cpack and the root are shared.
exec 9>"$build_dir/package-check.lock"
flock 9

step "cpack -G DEB"
rm -f "$deb"
(cd "$build_dir" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || fail "cpack made no $deb"
dpkg-deb -f "$deb" Package Version Depends Recommends

step "lintian"
lintian_out=$(lintian --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$lintian_out" ] || fail "lintian: $lintian_out"

work=$(mktemp -d "$build_dir/package-check.XXXXXX")
root=""
on_machine=""
cleanup() {
    [ -f "$work/xvfb.pid" ] && kill "$(cat "$work/xvfb.pid")" 2>/dev/null || true
    if [ -n "$root" ]; then
        # Whatever still runs inside the root (a bus the window started) is this check's.
        local proc
        for proc in /proc/[0-9]*; do
            [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill "${proc#/proc/}" 2>/dev/null || true
        done
        sleep 0.5
    fi
    if [ -n "$root" ] && mountpoint -q "$root/proc"; then
        umount "$root/proc" 2>/dev/null || umount -l "$root/proc" 2>/dev/null || true
        # Never delete through a mounted /proc.
        if mountpoint -q "$root/proc"; then
            echo "left $work: $root/proc is still mounted" >&2
            return
        fi
    fi
    # A check that stopped half-way on this machine still takes the package away.
    if [ -n "$on_machine" ] && dpkg-query -W -f='${Status}' kinloom 2>/dev/null | grep -q 'ok installed'; then
        apt-get -q -y -o DPkg::Lock::Timeout=300 remove kinloom >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$work/contents"

step "desktop-file-validate"
desktop_out=$(desktop-file-validate "$work/contents/usr/share/applications/$app_id.desktop" 2>&1) ||
    fail "desktop-file-validate: $desktop_out"
[ -z "$desktop_out" ] || fail "desktop-file-validate: $desktop_out"

step "appstreamcli validate --no-net"
appstream_out=$(appstreamcli validate --no-net "$work/contents/usr/share/metainfo/$app_id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $appstream_out"
if grep -qE '^[EW]:' <<<"$appstream_out"; then fail "appstreamcli validate: $appstream_out"; fi

step "the launcher and the software centre give the same Chinese name"
desktop_name=$(sed -n 's/^Name\[zh_CN\]=//p' "$work/contents/usr/share/applications/$app_id.desktop")
metainfo_name=$(sed -n 's|.*<name xml:lang="zh-CN">\(.*\)</name>.*|\1|p' "$work/contents/usr/share/metainfo/$app_id.metainfo.xml")
echo "$desktop_name"
[ -n "$desktop_name" ] && [ "$desktop_name" = "$metainfo_name" ] ||
    fail "Name[zh_CN]=$desktop_name in the desktop entry, <name xml:lang=\"zh-CN\">$metainfo_name in the metainfo"

step "dpkg-deb -c lists exactly the expected files"
listing=$(dpkg-deb -c "$deb" | awk '{ print substr($1, 1, 1) " " substr($6, 2) }')
files=$(awk '$1 != "d" { print $2 }' <<<"$listing" | sort)
diff -u <(sort "$here/expected_files.txt") <(echo "$files") || fail "the package's files differ from expected_files.txt"
# A folder is there only to hold an expected file.
while read -r dir; do
    grep -q "^${dir%/}/" "$here/expected_files.txt" || fail "the package has the folder $dir holding no expected file"
done < <(awk '$1 == "d" { print $2 }' <<<"$listing")

# The Debian sources this machine installs from, for the throw-away root.
debian_sources() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        grep -qE 'debian\.org|debian-archive-keyring' "$file" || continue
        # Only files naming nothing but Debian's archive.
        grep -E '^(deb |URIs:)' "$file" | grep -vqE 'debian\.org' && continue
        echo "$file"
    done
}
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(cat $(debian_sources) 2>/dev/null |
    sed -nE 's|^deb (\[[^]]*\] )?(https?://[^ ]+) '"$codename"' .*|\2|p; s|^URIs: *(https?://[^ ]*debian\.org/debian/?)$|\1|p' | head -1)

# Makes the root, or leaves $root empty where debootstrap, chroot or /proc cannot be had.
make_root() {
    # KINLOOM_PACKAGE_CHECK=machine checks on this machine even where a root could be made.
    [ "${KINLOOM_PACKAGE_CHECK:-}" != machine ] || return 1
    command -v debootstrap >/dev/null || return 1
    [ -n "$mirror" ] || return 1
    local cache="$build_dir/package-check-$codename-minbase.tar"
    root="$work/root"
    mkdir -p "$root"
    if [ -f "$cache" ]; then
        tar -C "$root" -xf "$cache"
    else
        debootstrap --variant=minbase "$codename" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
            { tail -5 "$work/debootstrap.log"; root=""; return 1; }
        tar -C "$root" -cf "$cache.partial" . && mv "$cache.partial" "$cache"
    fi
    mount -t proc proc "$root/proc" || { root=""; return 1; }
    rm -f "$root/etc/apt/sources.list"
    local file
    for file in $(debian_sources); do cp "$file" "$root/etc/apt/$(realpath --relative-to=/etc/apt "$file")"; done
    cp /etc/apt/apt.conf.d/* "$root/etc/apt/apt.conf.d/" 2>/dev/null || true
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}

in_root() {
    if [ -n "$root" ]; then
        chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
            DEBIAN_FRONTEND=noninteractive "$@"
    else
        env HOME="$work/home" XDG_DATA_HOME= XDG_CONFIG_HOME= XDG_CACHE_HOME= DEBIAN_FRONTEND=noninteractive "$@"
    fi
}
apt_in_root() { in_root apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"; }

if make_root; then
    step "a throw-away $codename root from $mirror"
    apt_in_root update >/dev/null
    inside=/tmp
    home_in_root=/root
else
    step "no throw-away root can be made here: installing on this machine, removed afterwards"
    if dpkg-query -W -f='${Status}' kinloom 2>/dev/null | grep -q 'ok installed'; then
        fail "kinloom is installed on this machine already; remove it before this check"
    fi
    on_machine=1
    inside=$work/inside
    home_in_root=$work/home
    mkdir -p "$inside" "$work/home"
fi
host_path() { echo "$root$1"; }

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$(host_path "$inside")/"
apt_in_root install "$inside/$(basename "$deb")" >"$work/install.log" 2>&1 || { tail -20 "$work/install.log"; fail "apt-get install"; }
grep -c '^Setting up' "$work/install.log" | sed 's/$/ packages set up/'
for program in /usr/bin/kinloom /usr/bin/kinloom-cmd; do
    missing=$(in_root ldd "$program" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$program lacks libraries after the install: $missing"
done
in_root dpkg-query -W -f='${Status}\n' fonts-noto-cjk | grep -q 'ok installed' || fail "fonts-noto-cjk was not pulled in"

step "kinloom-cmd answers"
replies=$(printf '%s\n' '{"cmd": "setup_master_password", "args": {"password": "secret"}}' '{"cmd": "get_dashboard"}' |
    in_root kinloom-cmd "$inside/cmd.db")
echo "$replies"
[ "$(sed -n 1p <<<"$replies")" = '{"ok":null}' ] || fail "setup_master_password's reply"
sed -n 2p <<<"$replies" | grep -q '^{"ok":{"contact_count":0,' || fail "get_dashboard's reply"

# What the window needs from the test, not from the package.
if [ -n "$root" ]; then
    apt_in_root install --no-install-recommends xvfb xauth dbus x11-utils xdotool appstream >"$work/tools.log" 2>&1 ||
        { tail -20 "$work/tools.log"; fail "installing the test's tools"; }
fi
cp "$build_dir/bench/paint_probe" "$(host_path "$inside")/paint_probe"

step "the window paints its setup screen under Xvfb"
mkdir -p "$(host_path "$inside")/frames"
in_root sh -c 'Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" >"$1/xvfb.log" 2>&1 & echo $! >"$1/xvfb.pid"' \
    sh "$inside"
cp "$(host_path "$inside")/xvfb.pid" "$work/xvfb.pid"
for _ in $(seq 100); do [ -s "$(host_path "$inside")/display" ] && break; sleep 0.1; done
display=":$(cat "$(host_path "$inside")/display")"
[ "$display" != ":" ] || fail "Xvfb did not start"
run_window() {
    in_root env DISPLAY="$display" XDG_RUNTIME_DIR="$inside/runtime" dbus-run-session -- "$@"
}
mkdir -p -m 0700 "$(host_path "$inside")/runtime"
run_window "$inside/paint_probe" --timeout 60000 --dump "$inside/frames" -- /usr/bin/kinloom 2>"$work/window.log" ||
    { tail -20 "$work/window.log"; fail "the window did not settle"; }
python3 "$here/setup_screen.py" "$(host_path "$inside")/frames" || { tail -20 "$work/window.log"; exit 1; }

step "the window's WM_CLASS is the desktop entry's StartupWMClass; Help opens 关于 Kinloom"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$work/contents/usr/share/applications/$app_id.desktop")
cp "$here/window_probe.sh" "$(host_path "$inside")/window_probe.sh"
run_window "$inside/window_probe.sh" >"$work/windows.txt" 2>/dev/null
cat "$work/windows.txt"
grep -F '"Kinloom": (' "$work/windows.txt" | grep -qF "(\"$wm_class\" \"$wm_class\")" ||
    fail "the window's WM_CLASS is not (\"$wm_class\" \"$wm_class\")"
grep -qF '"关于 Kinloom": (' "$work/windows.txt" || fail "Help > 关于 Kinloom opened no dialog"

step "a notebook in the user's data folder, for the removal to leave alone"
in_root mkdir -p -m 0700 "$home_in_root/.local/share/$app_id"
printf '%s\n' '{"cmd": "setup_master_password", "args": {"password": "secret"}}' |
    in_root kinloom-cmd "$home_in_root/.local/share/$app_id/kinloom.db" | grep -qx '{"ok":null}' ||
    fail "no notebook could be made in the data folder"
store="$(host_path "$home_in_root")/.local/share/$app_id/kinloom.db"
[ -f "$store" ] || fail "no store at $store"

step "appstreamcli get $app_id after a cache refresh"
in_root appstreamcli refresh-cache --force >/dev/null
in_root appstreamcli get "$app_id" | grep -E '^(Identifier|Name):'

step "apt-get remove leaves nothing behind"
apt_in_root remove kinloom >"$work/remove.log" 2>&1 || { tail -20 "$work/remove.log"; fail "apt-get remove"; }
status=$(in_root dpkg-query -W -f='${db:Status-Abbrev}' kinloom 2>/dev/null || true)
[ -z "$status" ] || [ "${status:0:2}" = "un" ] || fail "dpkg still knows kinloom as '$status'"
while read -r file; do
    [ ! -e "$(host_path "$file")" ] || fail "$file is still there"
done <"$here/expected_files.txt"
for dir in /usr/share/doc/kinloom; do [ ! -e "$(host_path "$dir")" ] || fail "$dir is still there"; done
in_root appstreamcli refresh-cache --force >/dev/null
if in_root appstreamcli get "$app_id" >/dev/null 2>&1; then fail "AppStream still lists $app_id"; fi
[ -f "$store" ] || fail "the user's store went with the package"
echo "the user's data folder is still there: $(dirname "$store")"

step "all package checks passed"
