# Sourced by the scripts: makes sure the Debian packages the build needs are
# installed. As root it installs what is missing; otherwise it prints the
# apt-get line to run and stops.

prism_packages=(
  build-essential g++ cmake pkg-config
  libsdl2-dev libpng-dev libsoxr-dev libsndfile1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  ffmpeg libopenmpt-dev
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
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  else
    echo "Prism needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}

prism_jobs() { nproc 2>/dev/null || echo 2; }
