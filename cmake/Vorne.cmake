# Helpers that give every folder of the tree the same shape: one library target built from the folder's
# sources, one GoogleTest executable from its tests/ folder, benchmarks from bench/ and fuzz targets from fuzz/.

set(VORNE_WARNINGS -Wall -Wextra)
if(VORNE_WERROR)
  list(APPEND VORNE_WARNINGS -Werror)
endif()
set(VORNE_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
# Fuzzing: the libraries and the unit tests carry the coverage the fuzzer steers by as well as the sanitizers'
# checks, so one build serves both; only the fuzz executables link the fuzzer's runtime.
set(VORNE_FUZZ_LIB_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
set(VORNE_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
# The sanitizer options every test executable and fuzz target starts with (ASAN_OPTIONS can still add to them).
# intercept_tls_get_addr=0: clang 14's runtime takes a dynamic TLS block of a loaded library (Mesa's, GTK's) that
# malloc happened to place 16 bytes into a page for a block of a glibc older than 2.25, reads the 16 bytes before it
# (the allocator's chunk header) as that block's address and size, and LeakSanitizer's tracer then scans that range
# at exit and dies of SIGSEGV after every test passed: the rare failure of a run that passed. Our own thread-local
# data is static TLS, which the leak check still scans; what loaded libraries keep in theirs is theirs.
set(VORNE_SANITIZER_DEFAULT_OPTIONS "intercept_tls_get_addr=0")

# The stack traces of assertion reports find source lines through the address ranges table, which clang leaves
# out unless asked.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-gdwarf-aranges)
endif()

# vorne_apply_flags(<target> [NO_COVERAGE] [UNOPTIMIZED])
# NO_COVERAGE: code the fuzzer never steers by (test files) keeps the sanitizers without the coverage instrumentation,
# which slows its compilation; it still links with the libraries that carry it.
# UNOPTIMIZED: code that does little work itself (test files, the sample-data tools) compiles at -O0 in the test
# build: optimising it, expanded by the sanitizers, cost more than it saved. The libraries it drives keep -O1.
function(vorne_apply_flags target)
  cmake_parse_arguments(ARG "NO_COVERAGE;UNOPTIMIZED" "" "" ${ARGN})
  if(ARG_UNOPTIMIZED)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
  target_compile_options(${target} PRIVATE ${VORNE_WARNINGS})
  if(VORNE_FUZZ AND ARG_NO_COVERAGE)
    target_compile_options(${target} PRIVATE ${VORNE_SAN_FLAGS})
    target_link_options(${target} PRIVATE ${VORNE_FUZZ_LIB_FLAGS})
  elseif(VORNE_FUZZ)
    target_compile_options(${target} PRIVATE ${VORNE_FUZZ_LIB_FLAGS})
    target_link_options(${target} PRIVATE ${VORNE_FUZZ_LIB_FLAGS})
  elseif(VORNE_SANITIZE)
    target_compile_options(${target} PRIVATE ${VORNE_SAN_FLAGS})
    target_link_options(${target} PRIVATE ${VORNE_SAN_FLAGS})
  endif()
endfunction()

# The precompiled test framework the test programs share: built by a target of its own with the flags every test
# program gets (below), so that each program can take it as it is.
function(vorne_shared_test_pch)
  if(TARGET vorne_test_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/vorne_test_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The shared precompiled header's own compilation unit.\n")
  endif()
  add_library(vorne_test_pch OBJECT ${source})
  target_link_libraries(vorne_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(vorne_test_pch PRIVATE <gtest/gtest.h>)
  # As compiled into an executable.
  set_target_properties(vorne_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(vorne_test_pch PRIVATE -fPIE)
  vorne_apply_flags(vorne_test_pch NO_COVERAGE UNOPTIMIZED)
endfunction()

# vorne_test_executable(<target> <library> <folder> [DEPS <targets...>] [PCH <headers...>])
# One GoogleTest executable from the folder's *.cpp, linked with the library it tests and registered with CTest. A
# library gets one from its tests/ folder; a part of a library that needs a display (the editor's shell) gets its own.
# PCH: headers most of the folder's files include (paths from the project's root), parsed once for all of them.
function(vorne_test_executable target lib dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PCH" ${ARGN})
  file(GLOB tsrcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT VORNE_TESTS OR NOT tsrcs)
    return()
  endif()
  add_executable(${target} ${tsrcs})
  target_link_libraries(${target} PRIVATE ${lib} ${ARG_DEPS})
  target_include_directories(${target} PRIVATE ${dir})
  # Parsing the test framework costs more than most test files themselves. A program with headers of its own to
  # precompile gets a header of its own; the others share one, made once (about 3 s of a cold build each).
  # The warnings build sees every file without them (vorne_syntax_only_targets).
  if(VORNE_SYNTAX_ONLY)
  elseif(ARG_PCH)
    list(TRANSFORM ARG_PCH PREPEND ${PROJECT_SOURCE_DIR}/)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${ARG_PCH})
  else()
    vorne_shared_test_pch()
    target_precompile_headers(${target} REUSE_FROM vorne_test_pch)
  endif()
  # A test build compiles the test files in unity batches like the libraries (most of a test file's time went to
  # headers and the test framework's templates, parsed again for each file): file-local helpers take names no other
  # file of the folder uses, and shared ones live in a header.
  # Test files do little work themselves: optimising their expanded assertions took most of the sanitizer build's
  # time.
  vorne_apply_flags(${target} NO_COVERAGE UNOPTIMIZED)
  # The shared test main lives in testing/, which is added after the libraries; link it late.
  set_property(GLOBAL APPEND PROPERTY VORNE_PENDING_TESTS ${target})
endfunction()

# vorne_library(<name> [INCLUDE_ROOT <dir>] [SUBDIRS <dirs...>] [DEPS <targets...>] [SYSTEM_DEPS <targets...>]
#               [TEST_DEPS <targets...>] [TEST_PCH <headers...>])
# Sources: every *.cpp / *.c in the calling folder (not in tests/, bench/ or fuzz/) and in the SUBDIRS a large
# library groups its sources into.
# Tests:   tests/*.cpp, linked with the shared test main, registered with CTest.
function(vorne_library name)
  cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "SUBDIRS;DEPS;SYSTEM_DEPS;TEST_DEPS;TEST_PCH" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(sub ${ARG_SUBDIRS})
    file(GLOB subsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND srcs ${subsrcs})
  endforeach()
  if(NOT ARG_INCLUDE_ROOT)
    get_filename_component(ARG_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
    vorne_apply_flags(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
  endif()

  if(VORNE_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    vorne_test_executable(${name}_tests ${name} ${CMAKE_CURRENT_SOURCE_DIR}/tests DEPS ${ARG_TEST_DEPS}
                          PCH ${ARG_TEST_PCH})
  endif()

  if(VORNE_BENCH AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench)
    file(GLOB bsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
    foreach(b ${bsrcs})
      get_filename_component(bname ${b} NAME_WE)
      add_executable(${bname} ${b})
      target_link_libraries(${bname} PRIVATE ${name} benchmark::benchmark benchmark::benchmark_main)
      vorne_apply_flags(${bname})
    endforeach()
  endif()

  if(VORNE_FUZZ AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
    file(GLOB fsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
    vorne_fuzz_program(${name}_fuzz ${name} ${fsrcs})
  endif()
endfunction()

# vorne_fuzz_program(<program> <library> <sources...>)
# The folder's fuzz targets, each a libFuzzer target of its own (fuzz/<target>.cpp), built as one program: linking
# the libraries with the sanitizers took seconds per target, and the targets of a folder share most of their headers.
# Each target's entry points are renamed in a file generated beside the program; a link named after the target
# (build/.../<target>, listed in the fuzz manifest) starts the program as that target (testing/FuzzDispatch.cpp).
function(vorne_fuzz_program program lib)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${program}.targets)
  set(sources ${PROJECT_SOURCE_DIR}/testing/FuzzOptions.cpp ${PROJECT_SOURCE_DIR}/testing/FuzzDispatch.cpp)
  set(table "")
  set(links "")
  foreach(f ${ARGN})
    get_filename_component(fname ${f} NAME_WE)
    file(STRINGS ${f} has_init REGEX "LLVMFuzzerInitialize")
    if(has_init)
      string(APPEND table "VORNE_FUZZ_TARGET_INITIALIZED(${fname})\n")
    else()
      string(APPEND table "VORNE_FUZZ_TARGET(${fname})\n")
    endif()
    file(CONFIGURE OUTPUT ${dir}/${fname}.cpp CONTENT
"// Generated by vorne_fuzz_program: the fuzz target ${fname}, its entry points renamed for the shared program.
#define LLVMFuzzerInitialize ${fname}_Initialize
#define LLVMFuzzerTestOneInput ${fname}_TestOneInput
#include \"${f}\"
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput
")
    list(APPEND sources ${dir}/${fname}.cpp)
    list(APPEND links COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_CURRENT_BINARY_DIR}/${fname}
         COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE_NAME:${program}> ${CMAKE_CURRENT_BINARY_DIR}/${fname})
    set_property(GLOBAL APPEND PROPERTY VORNE_FUZZ_LINES "${fname} ${CMAKE_CURRENT_BINARY_DIR}/${fname}")
  endforeach()
  file(CONFIGURE OUTPUT ${dir}/FuzzTargets.inc CONTENT "${table}")
  add_executable(${program} ${sources})
  target_include_directories(${program} PRIVATE ${dir})
  target_compile_definitions(${program} PRIVATE VORNE_SANITIZER_DEFAULT_OPTIONS="${VORNE_SANITIZER_DEFAULT_OPTIONS}")
  target_link_libraries(${program} PRIVATE ${lib})
  target_compile_options(${program} PRIVATE ${VORNE_WARNINGS} ${VORNE_FUZZ_FLAGS})
  target_link_options(${program} PRIVATE ${VORNE_FUZZ_FLAGS})
  add_custom_command(TARGET ${program} POST_BUILD ${links} VERBATIM)
endfunction()

# The test executable opens windows: it runs on a display of its own (xvfb-run).
function(vorne_needs_display test_target)
  if(TARGET ${test_target})
    set_property(TARGET ${test_target} PROPERTY VORNE_NEEDS_DISPLAY ON)
  endif()
endfunction()

# vorne_test_cost(<target> <seconds>)
# About the seconds the program (or one of its shards) takes. A fresh checkout has no timings of an earlier run, and
# CTest then starts the tests in the order they were added: a long program added late runs on alone at the end while
# the other processors idle. With costs given the longest start first and the short ones fill the gaps at the end.
function(vorne_test_cost test_target seconds)
  if(TARGET ${test_target})
    set_property(TARGET ${test_target} PROPERTY VORNE_TEST_COST ${seconds})
  endif()
endfunction()

# vorne_shard_tests(<target> <count> [COST <seconds>])
# Runs a long test program as <count> CTest tests, each a shard of its cases (<name>_0 ...), so a parallel run is not
# held up by its slowest program. COST is as vorne_test_cost's, for one shard.
function(vorne_shard_tests test_target count)
  cmake_parse_arguments(ARG "" "COST" "" ${ARGN})
  if(TARGET ${test_target})
    set_property(TARGET ${test_target} PROPERTY VORNE_TEST_SHARDS ${count})
    if(ARG_COST)
      vorne_test_cost(${test_target} ${ARG_COST})
    endif()
  endif()
endfunction()

# The AddressSanitizer options of every test program's run under CTest.
# The editor's tests make and free many buffers of several megabytes (maps, textures, pictures); returning their
# pages and their shadow to the system at each free cost more than the tests themselves on a virtual machine, where
# each release flushes every processor's address cache. A test process keeps its pages until it exits.
set(VORNE_TEST_ASAN_OPTIONS
    "detect_leaks=1:abort_on_error=0:halt_on_error=1:allocator_release_to_os_interval_ms=-1:clear_shadow_mmap_threshold=1073741824")

# Links every test executable with the shared test main and registers it with CTest.
function(vorne_register_pending_tests)
  get_property(pending GLOBAL PROPERTY VORNE_PENDING_TESTS)
  set(asan ${VORNE_TEST_ASAN_OPTIONS})
  set(others "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp" "SDL_AUDIODRIVER=dummy")
  set(env "ASAN_OPTIONS=${asan}" ${others})
  # The sample data set, written once per run for the test programs that copy it for their tests (through
  # vorne_sampledata_cache); each of them generated it on its own before. One run on its own still does.
  set(sample_data ${CMAKE_BINARY_DIR}/sampledata)
  if(TARGET sampledata)
    add_test(NAME sampledata_set COMMAND ${CMAKE_COMMAND} -DGENERATOR=$<TARGET_FILE:sampledata> -DFOLDER=${sample_data}
             -P ${PROJECT_SOURCE_DIR}/cmake/WriteSampleData.cmake)
    # First of all, as the longest programs wait for it. The program has no test main to give it the options every
    # test program starts with.
    set_tests_properties(sampledata_set PROPERTIES FIXTURES_SETUP sample_data COST 100000 ENVIRONMENT
      "ASAN_OPTIONS=${asan}:${VORNE_SANITIZER_DEFAULT_OPTIONS};${others}")
  endif()
  foreach(t ${pending})
    target_link_libraries(${t} PRIVATE vorne_testmain GTest::gtest GTest::gmock)
    get_property(linked TARGET ${t} PROPERTY LINK_LIBRARIES)
    if(TARGET sampledata AND vorne_sampledata_cache IN_LIST linked)
      set(test_env ${env} "VORNE_SAMPLE_DATA=${sample_data}")
      set(fixture sample_data)
    else()
      set(test_env ${env})
      set(fixture "")
    endif()
    get_property(display TARGET ${t} PROPERTY VORNE_NEEDS_DISPLAY)
    if(display)
      set(command ${PROJECT_SOURCE_DIR}/platform/mfc/tests/with-display.sh $<TARGET_FILE:${t}>)
    else()
      set(command ${t})
    endif()
    get_property(shards TARGET ${t} PROPERTY VORNE_TEST_SHARDS)
    get_property(cost TARGET ${t} PROPERTY VORNE_TEST_COST)
    if(NOT shards OR shards LESS 2)
      add_test(NAME ${t} COMMAND ${command})
      set_tests_properties(${t} PROPERTIES ENVIRONMENT "${test_env}" FIXTURES_REQUIRED "${fixture}")
      if(cost)
        set_tests_properties(${t} PROPERTIES COST ${cost})
      endif()
    else()
      math(EXPR last "${shards} - 1")
      foreach(i RANGE ${last})
        add_test(NAME ${t}_${i} COMMAND ${command})
        set_tests_properties(${t}_${i} PROPERTIES ENVIRONMENT
          "${test_env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}" FIXTURES_REQUIRED "${fixture}")
        if(cost)
          set_tests_properties(${t}_${i} PROPERTIES COST ${cost})
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()

# Writes build/<preset>/fuzz-targets.txt, one line per fuzz target: its name and its executable. tools/test.sh
# runs the targets listed there, in that order, a few at a time. The higher layers' targets come first: they start
# slowest (the editor's build a document on the sample data set and run their seeds longer than their share), and
# started last they ran on alone at the end of the stage.
function(vorne_write_fuzz_manifest)
  get_property(lines GLOBAL PROPERTY VORNE_FUZZ_LINES)
  list(REVERSE lines)
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.txt CONTENT "${text}\n")
endfunction()

# The warnings build (VORNE_SYNTAX_ONLY) runs g++ over the tree for two checks, and its warnings: every file of the
# libraries, programs and test programs on its own, so that a file that compiles only beside the others of its unity
# batch (a missing include, a using-declaration or helper of an earlier file) fails there; and all of a target's
# files, the test programs' too, in one unit, so that two files' file-local names (or a using-directive that makes
# another file's name ambiguous) clash whichever batches the unity builds make. It generates no code: the headers take
# nearly all of a file's time, so every file is only parsed (-fsyntax-only), nothing is archived or linked, and the
# standard headers most files read (with the test framework and the window layer's toolkit) are precompiled once; a
# file that forgets one of those is not caught, one that forgets a header of the project is. The warnings g++ gives
# only while generating code (a missing return, an unused static function) come from the clang build, where they are
# errors too.
# The standard headers most files read. A larger header (with <filesystem>, <fstream>, <map>, <set>, <mutex>) took
# longer to load into every file than it saved the files that read them.
set(VORNE_SYNTAX_PCH <algorithm> <array> <bit> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
    <iterator> <limits> <memory> <string> <utility> <vector>)
# Those a test file reads more often than a library file (the tests' files and folders, their threads and clocks):
# with them the test files, each parsed on its own, took about 8 % less.
set(VORNE_SYNTAX_TEST_PCH <chrono> <filesystem> <fstream> <random> <thread>)
if(VORNE_SYNTAX_ONLY)
  foreach(lang C CXX)
    # The empty object stands for the check having passed, so an unchanged file is not parsed again.
    set(CMAKE_${lang}_COMPILE_OBJECT "${CMAKE_${lang}_COMPILE_OBJECT} && touch <OBJECT>")
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_COMMAND> -E touch <TARGET>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_COMMAND> -E touch <TARGET>")
    set(CMAKE_${lang}_ARCHIVE_FINISH "")
    set(CMAKE_${lang}_LINK_EXECUTABLE "<CMAKE_COMMAND> -E touch <TARGET>")
  endforeach()
endif()

function(vorne_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    vorne_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# One precompiled header for the targets of one kind: position independent code for libraries, executables for test
# programs (the test framework added).
function(vorne_syntax_pch name)
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The shared precompiled header's own compilation unit.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_precompile_headers(${name} PRIVATE ${ARGN})
  vorne_apply_flags(${name})
endfunction()

# All of a target's files in one unit, parsed: a file-local name two files share (or a using-directive that makes a
# name of another file ambiguous) fails here whichever unity batches the other builds make. A file that is never
# batched (SKIP_UNITY_BUILD_INCLUSION) stays out.
function(vorne_syntax_together t)
  set(text "// Generated: every file of ${t} in one unit.\n")
  set(count 0)
  foreach(s ${ARGN})
    get_property(skip SOURCE ${s} TARGET_DIRECTORY ${t} PROPERTY SKIP_UNITY_BUILD_INCLUSION)
    if(NOT skip AND s MATCHES "\\.cpp$")
      string(APPEND text "#include \"${s}\"\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count LESS 2)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/together/${t}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "${text}")
  add_library(${t}_together OBJECT ${source})
  # The target's own settings with those of what it links (the properties are read transitively).
  target_include_directories(${t}_together SYSTEM PRIVATE $<TARGET_PROPERTY:${t},SYSTEM_INCLUDE_DIRECTORIES>)
  target_include_directories(${t}_together PRIVATE $<TARGET_PROPERTY:${t},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${t}_together PRIVATE $<TARGET_PROPERTY:${t},COMPILE_DEFINITIONS>)
  # g++ takes an included .cpp for a header and warns of a fixture in an unnamed namespace that a test derives from.
  target_compile_options(${t}_together PRIVATE $<TARGET_PROPERTY:${t},COMPILE_OPTIONS> -fsyntax-only
                         -Wno-subobject-linkage)
endfunction()

# Called once every target exists. A target with definitions of its own (the window layer's toolkit) cannot take a
# shared header: it gets its own, with the headers its VORNE_SYNTAX_PCH property names; the programs that are not
# tests (a handful of files) parse everything.
function(vorne_syntax_only_targets)
  if(NOT VORNE_SYNTAX_ONLY)
    return()
  endif()
  vorne_syntax_pch(vorne_syntax_pch ${VORNE_SYNTAX_PCH})
  if(VORNE_TESTS)
    vorne_syntax_pch(vorne_syntax_test_pch ${VORNE_SYNTAX_PCH} ${VORNE_SYNTAX_TEST_PCH} <gtest/gtest.h>)
    target_link_libraries(vorne_syntax_test_pch PRIVATE GTest::gtest)
    set_target_properties(vorne_syntax_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(vorne_syntax_test_pch PRIVATE -fPIE)
    set_property(TARGET vorne_syntax_test_pch PROPERTY EXCLUDE_FROM_ALL ON)
  endif()
  vorne_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_property(type TARGET ${t} PROPERTY TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR t MATCHES "^vorne_(syntax_|syntax_test_|test_)pch$|_together$")
      continue()
    endif()
    get_property(dir TARGET ${t} PROPERTY SOURCE_DIR)
    get_property(sources TARGET ${t} PROPERTY SOURCES)
    set(parsed "")
    foreach(s ${sources})
      if(s MATCHES "\\.(c|cpp)$")
        get_filename_component(s ${s} ABSOLUTE BASE_DIR ${dir})
        list(APPEND parsed ${s})
      endif()
    endforeach()
    if(NOT parsed)
      continue()
    endif()
    set_property(SOURCE ${parsed} TARGET_DIRECTORY ${t} APPEND PROPERTY COMPILE_OPTIONS -fsyntax-only)
    vorne_syntax_together(${t} ${parsed})
    # The compiler cache can then take the precompiled header's compilations too.
    target_compile_options(${t} PRIVATE -fpch-preprocess)
    get_property(own_pch TARGET ${t} PROPERTY VORNE_SYNTAX_PCH)
    get_property(defines TARGET ${t} PROPERTY COMPILE_DEFINITIONS)
    get_property(linked TARGET ${t} PROPERTY LINK_LIBRARIES)
    set(test_program OFF)
    if(type STREQUAL EXECUTABLE AND "GTest::gtest" IN_LIST linked)
      set(test_program ON)
    endif()
    if(test_program)
      # The test framework's assertions end in an if-else guarded against a dangling else; g++ still warns when one
      # is the body of an unbraced if.
      target_compile_options(${t} PRIVATE -Wno-dangling-else)
    endif()
    if(own_pch AND test_program)
      target_precompile_headers(${t} PRIVATE ${VORNE_SYNTAX_PCH} <gtest/gtest.h> ${own_pch})
    elseif(own_pch)
      target_precompile_headers(${t} PRIVATE ${VORNE_SYNTAX_PCH} ${own_pch})
    elseif(defines)
    elseif(test_program)
      target_precompile_headers(${t} REUSE_FROM vorne_syntax_test_pch)
    elseif(type STREQUAL STATIC_LIBRARY)
      target_precompile_headers(${t} REUSE_FROM vorne_syntax_pch)
    endif()
  endforeach()
endfunction()
