# Sourced by the scripts: makes sure the Debian packages the build needs are
# installed. As root it installs what is missing; otherwise it prints the
# apt-get line to run and stops.

prism_packages=(
  build-essential g++ cmake pkg-config
  libsdl2-dev libpng-dev libsoxr-dev libsndfile1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  ffmpeg zlib1g-dev console-setup-linux libopenmpt-dev
)

prism_require_packages() {
  local wanted=("${prism_packages[@]}" "$@")
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    prism_apt_install "${missing[@]}"
  else
    echo "Prism needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}

prism_jobs() { nproc 2>/dev/null || echo 2; }

# --- Quiet package installs --------------------------------------------------
# One line for the user; apt-get's and dpkg's thousand lines go to a log in
# the build folder, whose tail is shown only when the install fails.
prism_apt_log="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/apt-install.log"

prism_apt_install() {
  mkdir -p "$(dirname "$prism_apt_log")"
  local started=$SECONDS
  printf 'Installing %d Debian packages (%s) ... ' "$#" "$*" >&2
  if ! {
    export DEBIAN_FRONTEND=noninteractive
    echo "== $(date -u '+%F %T') apt-get install $*"
    apt-get update && apt-get install -y --no-install-recommends "$@"
  } >>"$prism_apt_log" 2>&1; then
    echo "failed:" >&2
    tail -n 20 "$prism_apt_log" >&2
    echo "The whole log is $prism_apt_log" >&2
    return 1
  fi
  echo "done in $((SECONDS - started)) s (log: $prism_apt_log)" >&2
}
# ----------------------------------------------------------------------------
