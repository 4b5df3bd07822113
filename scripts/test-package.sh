#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root (dpkg -x) and
# starts both installed editions from there, in script mode, on the
# installed demo tenders named on the command line: each must reach the bill
# of quantities with its texts loaded from the installed data folder, and
# end with exit code 0. Uses build/ (configured as scripts/test.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target pricora pricorah tender-tool pricora_texts pricora_examples \
  pricora_icons
rm -f build/pricora_*.deb
(cd build && cpack -G DEB >/dev/null)
debs=(build/pricora_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "test-package: no package was made" >&2; exit 1; }
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb --field "$deb" Package Version Architecture Depends

fail() { echo "test-package: $*" >&2; exit 1; }
depends=$(dpkg-deb --field "$deb" Depends)
for p in libqt6widgets6 qt6-qpa-plugins libsqlite3-0 fonts-liberation2 fonts-urw-base35 culmus; do
  [[ $depends == *"$p"* ]] || fail "Depends lacks $p"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg -x "$deb" "$root"
for f in usr/bin/pricora usr/bin/pricorah usr/bin/tender-tool \
         usr/share/pricora/texts/pricora.txt usr/share/pricora/texts/pricorah.txt \
         usr/share/pricora/examples/demo-en.lrm usr/share/pricora/examples/demo-he.lmx \
         usr/share/applications/pricora.desktop usr/share/applications/pricorah.desktop \
         usr/share/mime/packages/pricora.xml \
         usr/share/icons/hicolor/48x48/apps/pricora.png \
         usr/share/icons/hicolor/256x256/mimetypes/application-x-pricora-tender.png; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
# The tender type registers: the MIME database of the scratch root learns it.
if command -v update-mime-database >/dev/null; then
  XDG_DATA_DIRS="$root/usr/share" update-mime-database "$root/usr/share/mime"
  [ -f "$root/usr/share/mime/application/x-pricora-tender.xml" ] ||
    fail "the MIME type application/x-pricora-tender did not register"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root"/usr/share/applications/*.desktop
fi
"$root/usr/bin/tender-tool" check "$root/usr/share/pricora/examples/demo-en" >/dev/null ||
  fail "the installed tender-tool does not check the installed demo"

# Nothing of the build tree on the way: a clean environment, a fresh home.
for edition in pricora:demo-en pricorah:demo-he; do
  program=${edition%%:*}
  demo=${edition##*:}
  work=$scratch/$program
  mkdir -p "$work/xdg" && chmod 700 "$work/xdg"
  printf 'snapshot %s\nkeys Shift+Esc\nkeys Enter\n' "$work/main.txt" >"$work/run.script"
  code=0
  (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" XDG_CONFIG_HOME="$work/config" \
     XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=offscreen \
     "$root/usr/bin/$program" --script "$work/run.script" \
     "$root/usr/share/pricora/examples/$demo.lrm") >"$work/out.txt" 2>&1 || code=$?
  [ "$code" -eq 0 ] || { cat "$work/out.txt" >&2; fail "$program ended with $code"; }
  grep -q '^=== window 1: KG-17/2026 ' "$work/main.txt" ||
    { cat "$work/main.txt" >&2; fail "$program did not open the named tender"; }
  grep -q '01\.01\.01\.010' "$work/main.txt" ||
    { cat "$work/main.txt" >&2; fail "$program did not reach the bill of quantities"; }
  if grep -q 'NO TEXT' "$work/main.txt"; then
    fail "$program did not find its texts in the installed data folder"
  fi
  echo "$program: opened /usr/share/pricora/examples/$demo.lrm at the bill of quantities"
done
echo "test-package: the installed package works"
