# What the scripts ask of this machine, and the facts they share, in one place: sourced by scripts/windows-qt,
# scripts/in-debian and the scripts that build on them.
# Nothing here changes the machine but the cache folder's lock; the other functions print what they found.
# shellcheck shell=bash

# The top of the tree this file is in.
xzpd_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The folder kept between runs: Qt for Windows, its source, the roots of other Debian releases.
# shellcheck disable=SC2034 # for the scripts that source this file
xzpd_cache=${XZPD_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/xingzuo-peidui}

# Takes the cache folder's lock, waiting while another holds it, and keeps it until unlock_cache or the
# end of this shell. Whatever writes into the folder takes it first, so that two builds on one machine never
# write at once, nor one here and one in another release's root: the root shares the folder through a bind
# mount, and a lock on a file holds across it. An entry is in place only once complete (renamed into place,
# or marked by a last file), so using a complete one needs no lock. A command run while the lock is held
# must not take it again: it would wait for its own caller.
lock_cache() {
    local lock=$xzpd_cache/lock
    mkdir -p "$xzpd_cache"
    [ -e "$lock" ] || : >>"$lock"
    exec {xzpd_cache_lock}<"$lock"
    if ! flock --nonblock "$xzpd_cache_lock"; then
        echo "Waiting for another build to finish writing $xzpd_cache" >&2
        flock "$xzpd_cache_lock"
    fi
}

# Gives the lock up, for the processes this shell started too (they share it).
unlock_cache() {
    flock --unlock "$xzpd_cache_lock"
    exec {xzpd_cache_lock}<&-
}

# A setting of the maker's website (XZPD_SITE_HOST, XZPD_SITE_NAME) from its one home, resources/site.conf,
# which CMake and debian/rules read too; nothing where the file does not set it.
site_setting() {  # NAME
    awk -v name="$1" 'index($0, name "=") == 1 { print substr($0, length(name) + 2); exit }' \
        "$xzpd_top/resources/site.conf"
}

# This machine's Debian release, by code name (bookworm, trixie).
host_release() {
    (. /etc/os-release && echo "$VERSION_CODENAME")
}

# The Debian archives apt has read from the machine's configuration for this release (every mirror, suite
# and component it names, whatever the format of the sources files), one "SITE SUITE COMPONENT LABEL" line
# each: bookworm, bookworm-updates, bookworm-security and the like.
host_archives() {
    local release
    release=$(host_release)
    # shellcheck disable=SC2016 # apt's own format fields, not the shell's
    apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT) $(LABEL)' 'Target-Of: deb' \
            'Identifier: Packages' |
        awk -v release="$release" '
            $2 == release || index($2, release "-") == 1 || index($2, release "/") == 1' | sort -u
}

# The site of the archive with that label (Debian, Debian-Security) for the suite named by this release and
# SUFFIX ("", "-security"); nothing where the machine names none.
host_archive_site() {  # LABEL SUFFIX
    local suite
    suite=$(host_release)$2
    host_archives | awk -v label="$1" -v suite="$suite" '$2 == suite && $4 == label { print $1; exit }'
}

# apt's proxy settings, as lines of apt's configuration (Acquire::http::Proxy "…";), for a root of another
# release to reach the same archives the same way.
apt_proxy_settings() {
    apt-config dump | grep -E '^Acquire::(https?|ftp)::Proxy' || true
}

# The sources of a root of RELEASE, one line of sources.list each, as mmdebstrap takes them: the release's
# main, updates and security suites from the sites this machine's apt configuration names.
root_sources() {  # RELEASE
    local mirror security
    mirror=$(host_archive_site Debian "")
    security=$(host_archive_site Debian-Security -security)
    if [ -z "$mirror" ]; then
        echo "scripts/lib.sh: the machine's apt configuration names no Debian archive for $(host_release)" >&2
        return 1
    fi
    echo "deb $mirror $1 main"
    echo "deb $mirror $1-updates main"
    [ -z "$security" ] || echo "deb $security $1-security main"
}

# What a root of VARIANT holds beyond mmdebstrap's variant of that name: the packages it adds (--include),
# and for the tests' root the files that choose what it installs.
root_packages() {  # VARIANT
    case "$1" in
        minbase) ;;
        # sbuild's: apt-utils, so that a cross build finds the root's own apt solver
        buildd) echo apt-utils ;;
        # the tests' and the Windows build's (scripts/deps windows, from debian/control too)
        tests) ;;
        *) echo "scripts/lib.sh: no root variant $1" >&2; return 1 ;;
    esac
}

# The cached tarball of the root of RELEASE, VARIANT (minbase, buildd or tests) and ARCH (this machine's when
# left out), as scripts/in-debian makes it: its name changes with the ISO week and with what the root
# installs, so that a root is made anew each week or when that changes. The one place its name is written,
# for in-debian, which makes it, and those that unpack it (with tar -xpf, which finds the compression
# itself), sbuild and autopkgtest.
root_tarball() {  # RELEASE VARIANT [ARCH]
    local arch=${3:-$(dpkg --print-architecture)} key
    key=$( {
        echo "$1 $2 $arch"
        date -u +%G-W%V
        root_packages "$2"
        [ "$2" != tests ] || cat "$xzpd_top/scripts/deps" "$xzpd_top/debian/control"
    } | sha256sum | cut -c1-12)
    echo "$xzpd_cache/debian-$1-$2-$arch-$key.tar.zst"
}

# The time of the newest entry of debian/changelog, in seconds since 1970: the time stamps of the Debian
# packages, as dpkg-buildpackage sets them (dpkg-dev: scripts/deps root, and every build root, has it).
changelog_time() {
    dpkg-parsechangelog -l "$xzpd_top/debian/changelog" -S Timestamp
}

# The files of the working tree that git tracks, NUL-separated: from git, or in a copy without git's records
# (scripts/in-debian's), from the list the copy came with.
tracked_files() {
    if [ -n "${XZPD_SOURCE_FILES:-}" ]; then
        cat "$XZPD_SOURCE_FILES"
    else
        git ls-files -z
    fi
}
