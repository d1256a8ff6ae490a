# The library and the tests built for 32-bit x86 (-m32), where the host
# records have their exact 32-bit layout. Debian's multilib compiler and the
# i386 libraries come through multiarch.
m32_packages=(g++-multilib libjpeg62-turbo-dev:i386 zlib1g-dev:i386 libgtest-dev:i386
              libgmock-dev:i386)
if ! dpkg -s "${m32_packages[@]}" >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${m32_packages[@]}"
fi

# A kernel without 32-bit support runs i386 programs through qemu's user-mode
# emulator, registered with binfmt_misc so that programs the tests start run
# too. Where that cannot be registered, ctest starts the test programs under
# the emulator and the tests that start other programs are left out.
m32_probe_dir=$(mktemp -d)
printf 'int main(void){return 0;}\n' > "$m32_probe_dir/probe.c"
gcc -m32 "$m32_probe_dir/probe.c" -o "$m32_probe_dir/probe"
m32_runs() { "$m32_probe_dir/probe" 2>/dev/null; }
m32_cmake_args=()
m32_ctest_args=()
if ! m32_runs; then
  if ! command -v qemu-i386 >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get install -y -q --no-install-recommends qemu-user ||
      { $SUDO apt-get update -q && $SUDO apt-get install -y -q --no-install-recommends qemu-user; }
  fi
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || $SUDO mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || true
  if [ -w "$binfmt/register" ] && [ ! -e "$binfmt/qemu-i386" ]; then
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$(command -v qemu-i386)"':' \
      > "$binfmt/register" 2>/dev/null || true
  fi
  if m32_runs; then
    echo "32-bit programs run through binfmt_misc and $(command -v qemu-i386)"
  else
    echo "32-bit programs run under $(command -v qemu-i386); tests that start programs are left out"
    m32_cmake_args=(-DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v qemu-i386)")
    m32_ctest_args=(-E 'QvscrambleTool')
  fi
fi
rm -rf "$m32_probe_dir"

cmake -S . -B build-ci-m32 -G Ninja -DQVZEP_M32=ON -DQVZEP_BENCH=OFF -DQVZEP_FUZZ=OFF \
      "${m32_cmake_args[@]}"
cmake --build build-ci-m32 -j "$JOBS"
ctest --test-dir build-ci-m32 --output-on-failure -j "$JOBS" "${m32_ctest_args[@]}"
