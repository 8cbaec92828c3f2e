#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, test and run.
# Idempotent: when everything is already there it only checks and stays quiet.
# --test-peers: also the npm packages of the test peers (from the npm registry), which only
# the tests need; scripts/test.sh asks for them, the run scripts do not.
set -euo pipefail

with_peers=0
for argument in "$@"; do
  case "$argument" in
    --test-peers) with_peers=1 ;;
    *) echo "setup: unknown option $argument" >&2; exit 2 ;;
  esac
done

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # the faster linker (the test build links over three hundred programs)
  lld
  # Qt 6 modules
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-quick3d-dev qt6-quick3d-dev-tools qt6-shadertools-dev
  # the plan canvas hides the tiles outside its view as Qt's own item views do (QQuickItemPrivate)
  qt6-declarative-private-dev
  qt6-serialport-dev qt6-serialbus-dev qt6-websockets-dev qt6-charts-dev
  libqt6sql6-sqlite libqt6svg6
  # QML run-time modules
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qttest qml6-module-qt-labs-settings qml6-module-qt-labs-platform
  qml6-module-qtcharts qml6-module-qtwebsockets
  qml6-module-qt-labs-folderlistmodel qml6-module-qtcore qml6-module-qt5compat-graphicaleffects
  qml6-module-quick3d qml6-module-quick3d-helpers
  qml6-module-qtquick-virtualkeyboard qt6-virtualkeyboard-plugin
  # other libraries
  libzmq3-dev cppzmq-dev libquazip1-qt6-dev libxlsxwriter-dev libkainjow-mustache-dev
  libhidapi-dev libusb-1.0-0-dev libboost-dev zlib1g-dev
  # the client's protected passwords: the per-user credential store and the cipher
  qtkeychain-qt6-dev libsodium-dev
  # regular expressions with match limits (blueprint string nodes)
  libpcre2-dev
  # clang builds the tests (scripts/test.sh) and the fuzz harnesses (scripts/fuzz.sh), with
  # libFuzzer and its sanitizer run-times
  clang libclang-rt-14-dev
  # tests and benchmarks (tzdata: tests also run in a zone with daylight saving time)
  libbenchmark-dev xvfb xauth tzdata
  # where the benchmarks' memory goes, by allocating call stack
  heaptrack
  # the word lists the tests spell the English texts by
  wbritish wamerican
  # reads back the workbooks and CSV files that the client writes
  python3 python3-openpyxl
  # independent Modbus TCP client and server that check our Modbus server
  libmodbus-dev
  # runs the independent BACnet client that checks our BACnet device (tests/peers/bacnet)
  nodejs
  # fonts used by the client
  fonts-material-design-icons-iconfont fonts-roboto fonts-dejavu-core
)

# Debian's npm, unless the installed Node.js brings its own.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi

# The npm packages of the test peers, exactly as their lock files pin them; only when the
# lock file changed since the last install, and only when asked for.
install_peer_packages() {
  local folder
  [ "$with_peers" -eq 1 ] || return 0
  folder="$(dirname "$0")/../tests/peers/bacnet"
  if [ ! -f "$folder/node_modules/.package-lock.json" ] \
     || [ "$folder/package-lock.json" -nt "$folder/node_modules/.package-lock.json" ]; then
    echo "setup: installing the npm packages of $folder"
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  install_peer_packages
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: run this script as root to install them" >&2
  exit 1
fi

# A fresh machine often runs its daily package update at first boot. apt-get waits for
# the dpkg lock by itself (DPkg::Lock::Timeout) but not for the package lists lock or the
# archives lock, so a run that finds one of those held is retried until the same deadline.
lock_wait=600
apt_get() {
  local deadline=$((SECONDS + lock_wait)) errors told=0 rc
  errors=$(mktemp)
  while :; do
    rc=0
    LC_ALL=C apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$errors" || rc=$?
    if [ "$rc" -eq 0 ] || ! grep -q "Could not get lock" "$errors" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$rc"
    fi
    if [ "$told" -eq 0 ]; then
      echo "setup: another package manager is running; waiting up to ${lock_wait}s for it" >&2
      told=1
    fi
    sleep 5
  done
}

echo "setup: installing ${#missing[@]} package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
install_peer_packages
echo "setup: done"
