# The picture decoder's libFuzzer target, in a Clang build with MOYUAN_FUZZ=ON
# (tools/run-fuzz.sh makes one in build/fuzz and runs it), against the libpng of
# cmake/libpng.cmake: the same patched source that the release executables carry.

option(MOYUAN_FUZZ "Build the libFuzzer target for the picture decoder (Clang only)" OFF)

if(MOYUAN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "MOYUAN_FUZZ needs Clang (libFuzzer); the fuzz target is not built")
elseif(MOYUAN_FUZZ)
  # The picture library is built with the fuzzer's instrumentation too (see CMakeLists.txt),
  # so the fuzzer sees the decoder's coverage; tools/run-fuzz.sh runs it.
  set(fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
                 -fno-omit-frame-pointer)
  add_executable(fuzz_picture_decode ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_picture_decode.cpp)
  target_link_libraries(fuzz_picture_decode PRIVATE moyuan_pictures)
  target_compile_options(fuzz_picture_decode PRIVATE ${fuzz_flags})
  target_link_options(fuzz_picture_decode PRIVATE ${fuzz_flags})
endif()
