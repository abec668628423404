# libFuzzer targets, one executable per file in tests/fuzz/targets/ (fuzz_<name>), built only with
# -DMIREVO_FUZZ=ON and clang. The platform and program libraries of this configuration get the
# fuzzer's coverage instrumentation and the same sanitizers, so a fault inside them is caught
# where it happens. `make fuzz` builds the targets and runs each for a bounded time.
if(NOT MIREVO_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "MIREVO_FUZZ needs clang (CC=clang CXX=clang++); no fuzz targets configured")
  return()
endif()

set(MIREVO_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
  -fno-sanitize-recover=undefined)

# clang 14 accepts no execution character set but UTF-8: the libraries' CP932 option is dropped
# here. No routine the fuzzers reach holds a non-ASCII literal, so their behaviour is unchanged.
foreach(lib win16 mirevo_app win16_testing)
  foreach(prop COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS)
    get_target_property(opts ${lib} ${prop})
    if(opts)
      list(REMOVE_ITEM opts -fexec-charset=CP932)
      set_target_properties(${lib} PROPERTIES ${prop} "${opts}")
    endif()
  endforeach()
  target_compile_options(${lib} PRIVATE ${MIREVO_FUZZ_FLAGS})
endforeach()

file(GLOB FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/targets/*.cpp)
set(MIREVO_FUZZ_TARGETS)
foreach(src ${FUZZ_TARGET_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set(target fuzz_${name})
  add_executable(${target} ${src})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform
    ${CMAKE_SOURCE_DIR}/platform/include ${CMAKE_SOURCE_DIR}/tests/fuzz)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${target} PRIVATE mirevo_app win16)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  list(APPEND MIREVO_FUZZ_TARGETS ${target})
endforeach()
add_custom_target(fuzzers DEPENDS ${MIREVO_FUZZ_TARGETS})
# The list `make fuzz` runs.
string(REPLACE ";" "\n" fuzz_list "${MIREVO_FUZZ_TARGETS}")
file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${fuzz_list}\n")
