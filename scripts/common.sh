# Shared by play.sh and test.sh: install what is missing, configure, build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

install_missing_packages() {
  local wanted missing=()
  while read -r wanted; do
    [[ -z "$wanted" || "$wanted" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$wanted" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$wanted")
    fi
  done < "$ROOT/scripts/debian-packages.txt"
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "Installing Debian packages: ${missing[*]}" >&2
  local sudo=""
  [[ "$(id -u)" -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build_preset NAME: configure (once) and build the CMake preset NAME.
build_preset() {
  local preset="$1"
  if [[ ! -f "$ROOT/build/$preset/build.ninja" ]]; then
    cmake --preset "$preset" -S "$ROOT" >&2
  fi
  cmake --build "$ROOT/build/$preset" --parallel "$(nproc)"
}
