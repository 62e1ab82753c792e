#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that Velora needs and this machine lacks.
# Usage: scripts/install-deps.sh [build|test|all]   (default: all)
set -euo pipefail

what="${1:-all}"
build_pkgs=(cmake make g++ pkg-config qt6-base-dev qt6-translations-l10n libgl-dev
            qt6-svg-dev       # the icons at every size, rendered from the scalable one
            libgtest-dev libbenchmark-dev
            libxcb1-dev       # bench_arranque watches the X server for the first window
            libxcb-screensaver0-dev  # the desk's idle time, from the X server
            fonts-urw-base35  # Nimbus Sans: narrow enough for the window's captions
            dpkg-dev)         # dpkg-shlibdeps: the Debian package's dependencies (cpack -G DEB)
test_pkgs=(xvfb xauth xdotool x11-utils)
test_pkgs+=(trayer              # a notification area for the tray icon's test
           desktop-file-utils) # checks the installed desktop entry
test_pkgs+=(openbox             # a window manager that draws frames, for the Xvfb tests
           fonts-dejavu-core   # the window's captions measured with DejaVu Sans alone
           fonts-liberation)   # and the window under the package's other font, Liberation Sans
test_pkgs+=(clang libclang-rt-14-dev) # the fuzzers (scripts/fuzz.sh): clang and its libFuzzer
test_pkgs+=(strace)            # fails or kills a settings-file write at each of its system calls
test_pkgs+=(tzdata)            # the time zones whose clocks skip and repeat an hour or half an hour
test_pkgs+=(qt6ct adwaita-qt6) # the desktop font size and the Adwaita style for the window tests
test_pkgs+=(dbus-daemon at-spi2-core python3-pyatspi) # a screen reader's view of the window
test_pkgs+=(appstream lintian)  # the AppStream metadata and the Debian package checked
test_pkgs+=(bash-completion zsh fish tmux) # completion typed with Tab in each shell, in tmux

pkgs=("${build_pkgs[@]}")
case "$what" in
  build) ;;
  test|all) pkgs+=("${test_pkgs[@]}") ;;
  *) echo "install-deps.sh: unknown set '$what'" >&2; exit 2 ;;
esac
# "all" also brings ImageMagick's import, with which scripts/captura.sh takes the README's
# pictures, and the Spanish regional settings they are taken under.
if [[ "$what" == all ]]; then pkgs+=(imagemagick locales); fi

missing=()
for p in "${pkgs[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# es_ES.UTF-8, generated once, for scripts/captura.sh.
if [[ "$what" == all ]] && ! locale -a 2>/dev/null | grep -qix 'es_ES\.utf-\?8'; then
  echo "Generating the es_ES.UTF-8 locale"
  $sudo sed -i 's/^# *\(es_ES\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'es_ES.UTF-8 UTF-8' /etc/locale.gen || echo 'es_ES.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
