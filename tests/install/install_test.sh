#!/usr/bin/env bash
# Installs the build into a temporary root under /usr, checks what a desktop and a package
# need is there and valid, and runs the installed command-line tool on a fresh home.
set -euo pipefail
build="$1"
root="$(mktemp -d "${TMPDIR:-/tmp}/mardel-install-XXXXXX")"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
usr="$root/usr"

for file in \
    bin/mardel bin/mardel-cli \
    share/applications/mardel.desktop \
    share/mime/packages/mardel.xml \
    share/metainfo/invalid.mardel.Mardel.metainfo.xml \
    share/icons/hicolor/scalable/apps/mardel.svg \
    share/mardel/Database.sqlite share/mardel/Tiers.v3 share/mardel/Tiers.v4 \
    share/mardel/translations/mardel_de.qm; do
  [ -e "$usr/$file" ] || fail "not installed: $file"
done
for size in 16 22 24 32 48 64 128 256 512; do
  [ -s "$usr/share/icons/hicolor/${size}x${size}/apps/mardel.png" ] || fail "no ${size}px icon"
done

grep -q '^Exec=mardel %F$' "$usr/share/applications/mardel.desktop" || fail "Exec line"
grep -q '^MimeType=application/x-mardel-sales-report;application/x-mardel-sales-report-gzip;$' \
  "$usr/share/applications/mardel.desktop" \
  || fail "the launcher must offer Mardel for reports only, not for every text or gzip file"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/mardel.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$usr/share/metainfo/invalid.mardel.Mardel.metainfo.xml" >/dev/null \
    || fail "appstreamcli validate"
fi
if command -v update-mime-database >/dev/null; then
  update-mime-database "$usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
  grep -qi 'application/x-mardel-sales-report:s_d_\*\.txt' "$usr/share/mime/globs2" \
    || fail "report glob not registered"
  grep -qi 'application/x-mardel-sales-report-gzip:s_d_\*\.txt\.gz' "$usr/share/mime/globs2" \
    || fail "compressed report glob not registered"
fi

# A fresh home: the installed tool creates the database from the installed template.
home="$root/home"
mkdir -p "$home"
version="$(env -i HOME="$home" PATH=/usr/bin:/bin "$usr/bin/mardel-cli" --version)"
grep -q "<release version=\"${version#mardel-cli }\"" "$usr/share/metainfo/invalid.mardel.Mardel.metainfo.xml" \
  || fail "the metainfo release is not the version mardel-cli shows: $version"
[ "$version" = "mardel-cli $(sed -n 's/^project(Mardel VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ] \
  || fail "version: $version"
out="$(env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$usr/bin/mardel-cli" summary)" \
  || fail "installed mardel-cli summary failed"
[ -s "$home/.local/share/Mardel/Database.sqlite" ] || fail "no database created in the fresh home"
echo "installed tree ok: $out"
