# The library and the tests built for 32-bit x86 (-m32), where the host
# records have their exact 32-bit layout. Debian's multilib compiler and the
# i386 libraries come through multiarch. Where the kernel cannot run 32-bit
# programs, the tests run under qemu's user-mode emulator.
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

m32_probe=$(mktemp -d)
printf 'int main(void){return 0;}\n' > "$m32_probe/probe.c"
m32_emulator=()
if ! { gcc -m32 "$m32_probe/probe.c" -o "$m32_probe/probe" && "$m32_probe/probe"; } 2>/dev/null; then
  if ! command -v qemu-i386 >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get install -y -q --no-install-recommends qemu-user ||
      { $SUDO apt-get update -q && $SUDO apt-get install -y -q --no-install-recommends qemu-user; }
  fi
  m32_emulator=(-DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v qemu-i386)")
  echo "32-bit programs run under $(command -v qemu-i386)"
fi
rm -rf "$m32_probe"

run_tests build-ci-m32 -DQVZEP_M32=ON -DQVZEP_BENCH=OFF -DQVZEP_FUZZ=OFF "${m32_emulator[@]}"
