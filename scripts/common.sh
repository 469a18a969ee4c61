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

# build_preset NAME: configure (once) and build the CMake preset NAME (CMakePresets.json).
build_preset() {
  local preset="$1" folder="$ROOT/build/$1"
  # A folder configured from another source folder (the fuzz target once had a
  # project of its own) cannot take the preset; it is only a build, so start afresh.
  if [[ -f "$folder/CMakeCache.txt" ]]; then
    local source
    source="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$folder/CMakeCache.txt")"
    if [[ "$(cd "$source" 2>/dev/null && pwd -P)" != "$(cd "$ROOT" && pwd -P)" ]]; then
      echo "Removing $folder: it was configured from another source folder ($source)" >&2
      rm -rf "$folder"
    fi
  fi
  if [[ ! -f "$folder/build.ninja" ]]; then
    (cd "$ROOT" && cmake --preset "$preset") >&2
  fi
  (cd "$ROOT" && cmake --build --preset "$preset" --parallel "$(nproc)")
}
