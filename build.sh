#!/usr/bin/env bash
# Keyquill's one entry point.
#   ./build.sh            build the program (release; DEBUG=1 ./build.sh for a debug build)
#   ./build.sh run [ARGS] build the program and start it
#   ./build.sh test       build everything with sanitizers, run every test and check the formatting
#   ./build.sh format     format every tracked C++ file
#   ./build.sh bench      build the benchmarks (release) and run them
# Missing Debian packages are installed first (as root), or the command to install them is printed.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  g++ cmake make pkg-config
  qt6-base-dev libx11-dev libx11-xcb-dev libxtst-dev libxcb1-dev libxfixes-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libicu-dev clang-format-14
  librsvg2-bin
  xvfb xauth xdotool xclip tk dbus fonts-dejavu-core openbox desktop-file-utils
  qt6-gtk-platformtheme adwaita-icon-theme
)

ensure_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Keyquill needs these packages first:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
}

jobs=$(nproc)

# Shows the build's progress; configuring speaks only when something is wrong.
configure_and_build() { # folder, build type, target ("all" for everything), extra cmake flags...
  local folder=$1 type=$2 target=$3
  shift 3
  cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$folder" -j "$jobs" --target "$target"
}

# Builds the program alone, into program_folder.
main_build() {
  if [ "${DEBUG:-0}" = "1" ]; then
    program_folder=build/debug
    configure_and_build "$program_folder" Debug keyquill -DKEYQUILL_DEBUG_BUILD=ON
  else
    program_folder=build/release
    configure_and_build "$program_folder" Release keyquill
  fi
}

# The formatter is pinned: another version formats some lines differently.
clang_format=clang-format-14

tracked_sources() { git ls-files -z '*.cpp' '*.h'; }

# Fails when a tracked C++ file is not formatted as .clang-format says, naming the files.
check_format() {
  local unformatted
  unformatted=$(tracked_sources | xargs -0 "$clang_format" --dry-run 2>&1 | grep -o '^[^:]*:[0-9]*:[0-9]*: warning: code should be' |
    cut -d: -f1 | sort -u) || true
  [ -z "$unformatted" ] && return 0
  echo "These files are not formatted (./build.sh format formats them):" >&2
  echo "$unformatted" | sed 's/^/  /' >&2
  return 1
}

mode=${1:-build}
[ $# -gt 0 ] && shift
ensure_packages
case "$mode" in
  build)
    main_build ;;
  run)
    main_build
    exec "$program_folder/app/keyquill" "$@" ;;
  test)
    # Tests check what ./build.sh run ships, so the self-test mode of debug builds stays off here.
    configure_and_build build/test Debug all -DKEYQUILL_SANITIZE=ON -DKEYQUILL_DEBUG_BUILD=OFF
    status=0
    (cd build/test && ctest --output-on-failure -j "$jobs" "$@") || status=$?
    check_format || status=1
    exit $status ;;
  format)
    tracked_sources | xargs -0 "$clang_format" -i ;;
  bench)
    configure_and_build build/release Release keyquill_benchmarks
    for benchmark in build/release/bench/bench_*; do
      if [ -f "$benchmark" ] && [ -x "$benchmark" ]; then
        QT_QPA_PLATFORM=offscreen "$benchmark" "$@"
      fi
    done ;;
  *)
    echo "usage: ./build.sh [build|run|test|bench|format]" >&2
    exit 64 ;;
esac
