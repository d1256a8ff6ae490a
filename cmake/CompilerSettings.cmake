# Compiler flags shared by every target of the project.
#
# Floating point: results must not depend on contraction into fused
# multiply-adds, and fast-math is never used.

add_compile_options(-Wall -Wextra -ffp-contract=off -fno-strict-aliasing)

if(QVZEP_M32)
  add_compile_options(-m32)
  add_link_options(-m32)
  # 32-bit x87 arithmetic would keep excess precision; use SSE like x86-64.
  add_compile_options(-msse2 -mfpmath=sse)
  # File sizes, offsets and inode numbers in 64 bits: without this, readdir
  # and stat fail with EOVERFLOW on file systems with large inode numbers.
  add_compile_definitions(_FILE_OFFSET_BITS=64)
endif()

if(QVZEP_SANITIZE AND QVZEP_TSAN)
  message(FATAL_ERROR "QVZEP_SANITIZE and QVZEP_TSAN cannot be combined")
endif()

# g++'s undefined-behaviour set leaves out conversions of floating values
# that do not fit the integer type they are converted to; they are added.
if(QVZEP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow
                      -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(QVZEP_TSAN)
  # g++ copies and fills blocks of a known size (a host record's memcpy, say)
  # inline, where ThreadSanitizer does not see the accesses; as calls, its
  # runtime checks them like any other access.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer
                      -fno-builtin-memcpy -fno-builtin-memmove -fno-builtin-memset)
  add_link_options(-fsanitize=thread)
endif()

if(QVZEP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QVZEP_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # The library itself is instrumented for coverage; only the harnesses link
  # the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
