#!/usr/bin/env bash
# The browser build: the game compiled to WebAssembly with Debian's emscripten.
#
#   tools/web.sh [build]        libraries (once) and the game into build/web/
#   tools/web.sh libs           only the libraries, into build/web-deps/prefix
#   tools/web.sh serve [PORT]   build/web/ over http on PORT (8080), and over https on PORT+1
#                               with a certificate made here (for phones on the same network)
#   tools/web.sh test [NAME...] the browser tests (headless Chromium, a phone's viewport and touch)
#   tools/web.sh figures        the download size, the start time and the frame cost
#
# The libraries come from Debian's source packages (apt-get source through a sources list of
# our own under build/web-deps/apt, so the system's apt configuration is never touched), built
# with emscripten into a prefix that is kept between runs. Nothing else is downloaded, and
# emscripten's ports are never used.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$here/build/web-deps"
prefix="$deps/prefix"
out="$here/build/web"
jobs="${WEB_JOBS:-$(nproc)}"

# emscripten's prebuilt system libraries are used from a copy, so the system's stays untouched.
setup_emscripten() {
  if [ ! -d "$deps/emcache" ]; then
    mkdir -p "$deps"
    cp -a /usr/share/emscripten/cache "$deps/emcache.tmp"
    mv "$deps/emcache.tmp" "$deps/emcache"
  fi
  export EM_CACHE="$deps/emcache"
  # Linking with optimisation runs emscripten's JS tools, which need Debian's acorn from here.
  export NODE_PATH=/usr/share/nodejs
  export EMCC_SKIP_SANITY_CHECK=1
}

# A private apt state that knows the deb-src lines of the archives the system uses.
apt_private() {
  local a="$deps/apt"
  mkdir -p "$a/lists/partial" "$a/cache/archives/partial"
  if [ ! -f "$a/sources.list" ]; then
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 2>/dev/null | sort -u |
      while read -r uri release component; do
        echo "deb-src $uri $release $component"
      done > "$a/sources.list.tmp"
    [ -s "$a/sources.list.tmp" ] || { echo "web.sh: the system's apt configuration names no archive" >&2; exit 1; }
    mv "$a/sources.list.tmp" "$a/sources.list"
  fi
  apt_opts=(-o "Dir::Etc::sourcelist=$a/sources.list" -o "Dir::Etc::sourceparts=-"
            -o "Dir::State::Lists=$a/lists" -o "Dir::Cache=$a/cache"
            -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root")
  if [ ! -f "$a/updated" ]; then
    apt-get "${apt_opts[@]}" update -qq
    touch "$a/updated"
  fi
}

# fetch PACKAGE: the unpacked Debian source tree of PACKAGE (its patches applied), printed.
fetch() {
  local pkg="$1" dir="$deps/src/$1"
  if [ ! -f "$dir/.unpacked" ]; then
    apt_private
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$pkg" >/dev/null)
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

# build NAME PACKAGE CMAKE-OPTIONS...: configures, builds and installs one library into the prefix
# (a file tools/web/NAME-checks.cmake gives its configure checks' answers in advance).
build_lib() {
  local name="$1" pkg="$2"; shift 2
  local seed=()
  [ -f "$here/tools/web/$name-checks.cmake" ] && seed=(-C "$here/tools/web/$name-checks.cmake")
  [ -f "$prefix/.built-$name" ] && return 0
  local src; src="$(fetch "$pkg")"
  echo "web.sh: building $name from $(basename "$src")"
  local b="$deps/build/$name"
  rm -rf "$b" && mkdir -p "$deps/build"
  emcmake cmake "${seed[@]}" -S "$src" -B "$b" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$code_flags" -DCMAKE_CXX_FLAGS="$code_flags" \
    -DCMAKE_C_FLAGS_RELEASE="$opt_flags" -DCMAKE_CXX_FLAGS_RELEASE="$opt_flags" "$@" >"$b.log" 2>&1 ||
    { tail -30 "$b.log"; exit 1; }
  emmake cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 || { tail -30 "$b.log"; exit 1; }
  cmake --install "$b" >>"$b.log" 2>&1 || { tail -30 "$b.log"; exit 1; }
  touch "$prefix/.built-$name"
}

# Header-only libraries: the installed Debian packages' headers, copied so the web build never
# sees the rest of /usr/include (glibc's headers would shadow emscripten's).
copy_headers() {
  mkdir -p "$prefix/include"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/include/CLI "$prefix/include/"
  mkdir -p "$prefix/include/stb"
  cp /usr/include/stb/stb_image.h /usr/include/stb/stb_image_write.h /usr/include/stb/stb_truetype.h \
     "$prefix/include/stb/" 2>/dev/null || cp /usr/include/stb/*.h "$prefix/include/stb/"
}

libs() {
  setup_emscripten
  # The same code generation as the game's: wasm exceptions (fmt throws). The optimisation only
  # in the release flags, so configure checks link quickly.
  code_flags="-fwasm-exceptions"
  opt_flags="-O2 -DNDEBUG"
  mkdir -p "$prefix"
  build_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  build_lib bullet bullet -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
  build_lib recast recastnavigation -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
    -DRECASTNAVIGATION_EXAMPLES=OFF
  build_lib pugixml pugixml
  build_lib fmt fmtlib -DFMT_TEST=OFF -DFMT_DOC=OFF
  build_lib spdlog spdlog -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF
  copy_headers
}

# What the game's content needs made at build time (sounds, sprites, the ground): the content
# folder of a native build of this tree when the caller names one (CROSSWIRE_WEB_HOST_CONTENT: the
# suite passes its own build's, made by the same generators from the same designs), else a host
# build of the generators of our own.
host_content() {
  if [ -n "${CROSSWIRE_WEB_HOST_CONTENT:-}" ]; then
    host_dir="$CROSSWIRE_WEB_HOST_CONTENT"
    local part
    for part in Audio sprites materials; do
      [ -n "$(ls -A "$host_dir/$part" 2>/dev/null)" ] ||
        { echo "web.sh: $host_dir/$part is missing or empty (CROSSWIRE_WEB_HOST_CONTENT names no built content)" >&2; exit 1; }
    done
    return 0
  fi
  local h="$here/build/web-host"
  cmake -S "$here" -B "$h" -DCMAKE_BUILD_TYPE=Release -DCROSSWIRE_BUILD_TESTS=OFF \
    -DCROSSWIRE_BUILD_BENCH=OFF >"$h.log" 2>&1 || { tail -30 "$h.log"; exit 1; }
  cmake --build "$h" --target soundgen_content spritegen_content texgen_content -j"$jobs" >>"$h.log" 2>&1 ||
    { tail -30 "$h.log"; exit 1; }
  host_dir="$h/content"
}

game() {
  libs
  host_content
  local b="$here/build/web-build"
  emcmake cmake -S "$here" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCROSSWIRE_WEB_PREFIX="$prefix" \
    -DCROSSWIRE_WEB_HOST_CONTENT="$host_dir" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" >"$b.log" 2>&1 ||
    { tail -30 "$b.log"; exit 1; }
  # The build's own status decides: a game left by an earlier build must not pass for this one.
  local status=0
  emmake cmake --build "$b" --target crosswire -j"$jobs" >"$b.last.log" 2>&1 || status=$?
  cat "$b.last.log" >>"$b.log"
  grep -E "error|warning:" "$b.last.log" || true
  [ "$status" -eq 0 ] && [ -f "$b/app/crosswire.wasm" ] || { tail -40 "$b.log"; exit 1; }
  mkdir -p "$out"
  cp "$b/app/crosswire.js" "$b/app/crosswire.wasm" "$b/app/crosswire.data" "$out/"
  cp "$here/web/index.html" "$here/web/page.js" "$here/web/manifest.webmanifest" "$here/web/icon.svg" "$out/"
  # A new build is a new offline copy.
  local id; id="$(cat "$out/crosswire.wasm" "$out/crosswire.data" "$out/crosswire.js" "$out/page.js" | sha256sum | cut -c1-16)"
  sed "s/@BUILD_ID@/$id/" "$here/web/sw.js" > "$out/sw.js"
  echo "web.sh: the game is in $out"
}

# A certificate for this machine's addresses, so a phone on the same network gets a secure
# context (the gyroscope, installing); the phone asks once to trust it.
certificate() {
  local c="$here/build/web-cert"
  [ -f "$c/cert.pem" ] && return 0
  mkdir -p "$c"
  local san="DNS:localhost,IP:127.0.0.1"
  for ip in $(hostname -I 2>/dev/null); do
    case "$ip" in *:*) ;; *) san="$san,IP:$ip" ;; esac
  done
  openssl req -x509 -newkey rsa:2048 -nodes -days 365 -subj "/CN=Crosswire local server" \
    -addext "subjectAltName=$san" -keyout "$c/key.pem" -out "$c/cert.pem" 2>/dev/null
}

serve() {
  local port="${1:-8080}"
  [ -f "$out/crosswire.wasm" ] || game
  certificate
  echo "web.sh: http://localhost:$port/ (this machine), https://<this machine's address>:$((port + 1))/ (phones)"
  python3 "$here/tools/web/serve.py" "$out" "$port" "$here/build/web-cert"
}

# What the browser build and its tests need is in deps.txt with the rest.
[ "${1:-build}" = serve ] || bash "$here/tools/setup.sh"

case "${1:-build}" in
  build) game ;;
  libs) libs ;;
  serve) serve "${2:-8080}" ;;
  test) [ -f "$out/crosswire.wasm" ] || game; shift; node "$here/tests/web/run.js" "$out" "$@" ;;
  # The download, the start and the frame cost against the native release build of the host.
  figures)
    [ -f "$out/crosswire.wasm" ] || game
    cmake --build "$here/build/web-host" --target crosswire -j"$jobs" >/dev/null
    total=0
    for f in "$out"/*; do total=$((total + $(gzip -6 -c "$f" | wc -c))); done
    echo "figure web_download_mb: $(awk "BEGIN {printf \"%.2f\", $total / 1048576}") MB (gzip -6, as tools/web.sh serve sends it)"
    CROSSWIRE_NATIVE="$here/build/web-host/app/crosswire" node "$here/tests/web/run.js" "$out" figures ;;
  *) echo "usage: tools/web.sh [build|libs|serve [PORT]|test [NAME...]|figures]" >&2; exit 2 ;;
esac
