# Sanitizer and fuzzing instrumentation for every target of the build.
# PRICORA_SANITIZE: AddressSanitizer and UBSan, every UB report fatal so a
# test fails instead of printing and passing.
# PRICORA_FUZZ: the libFuzzer targets under fuzz/; the rest of the build gets
# coverage instrumentation too, so that one clang build serves both the
# sanitizer tests and the fuzzers.
if(PRICORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PRICORA_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  set(PRICORA_SANITIZE ON CACHE BOOL "Build with AddressSanitizer and UBSan" FORCE)
endif()

if(PRICORA_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "PRICORA_SANITIZE needs clang or g++")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(PRICORA_FUZZ)
  # The libraries get the fuzzer's coverage hooks; only the fuzz targets link
  # the fuzzer's main (-fsanitize=fuzzer, set in fuzz/CMakeLists.txt). Test
  # programs link the hooks' no-op defaults from the ASan runtime.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
