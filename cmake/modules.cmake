# The modules of the program and of its tools, each declared in one call, in the layer order
# (lowest first). ARCHITECTURE.md says what each module is; the include check (ctest
# include_check) holds every #include "..." to these declarations.
#
# zn_add_module(NAME DIRS dir... [DEPENDS module...] [LIBS lib...]
#               [TEST_DEPENDS module...] [TEST_LIBS lib...]
#               [TOOLS_AND_TESTS] [PROGRAM program] [E2E_SERIAL] [E2E_BESIDE test...]
#               [E2E_LONG test...] [E2E_LOCKED test...])
#   NAME             the library target; the module's name in ARCHITECTURE.md and the include check.
#   DIRS             the folders whose files make the module, one level each (a subfolder is a
#                    folder of its own). Each must exist.
#   DEPENDS          modules declared before this one that it builds on: it links them and may
#                    include their headers and those of their own dependencies.
#   LIBS             outside libraries it links (SDL2, libpng, ...).
#   TEST_DEPENDS     modules its tests, fuzz entries and benchmarks use besides, declared anywhere
#                    (the writers of test data).
#   TEST_LIBS        outside libraries for those.
#   TOOLS_AND_TESTS  the game never links it: only tests, tools and other such modules use it.
#   PROGRAM program  the folder's main.cpp is that program; the *_e2e.cpp files test it.
#   E2E_SERIAL       those program tests run alone,
#   E2E_BESIDE       except these (full GoogleTest names), which run beside other tests.
#   E2E_LONG         program tests (full names) that play for minutes beside other tests: their
#                    own timeout of 400 s in place of the suite's.
#   E2E_LOCKED       program tests (full names) that run beside other tests but never beside one
#                    another (one name outside the test they all use: a lock of ctest's).
# What it makes of the files of DIRS:
#   *.cpp but those below   the library NAME (an interface library when there are none)
#   *_test.cpp              test_NAME, one GoogleTest program, run by ctest
#   ENTRY_fuzz.cpp          fuzz_ENTRY, a libFuzzer target (ZN_FUZZ) or a replaying program; ctest
#                           replays its seed corpus <the file's folder>/corpus/ENTRY/, which must exist
#   *_bench.cpp             bench_NAME, one Google Benchmark program, never run by ctest
#   main.cpp                the PROGRAM
#   *_e2e.cpp               test_PROGRAM_program: tests that run the built program
#                           (ZN_PROGRAM_PATH) beside the demo package (ZN_DATA_PACKAGE)
#
# zn_add_tool(NAME [DEPENDS ...] [LIBS ...] [TEST_DEPENDS ...] [TEST_LIBS ...])
#   The tool NAME from tools/NAME: zn_add_module(tool_NAME DIRS tools/NAME PROGRAM NAME
#   TOOLS_AND_TESTS ...), recorded as a tool (KIND tool): nothing may depend on a tool.
#
# zn_plan_module(NAME DIRS dir... [DEPENDS module...])
#   A module whose folders hold no sources yet: only its place in the order, for the include check.
#   When its first files land, the call becomes zn_add_module with the same arguments.
#
# zn_folder_rule(FROM NEVER TO)
#   No file under the folder FROM (its subfolders too) includes one under TO, whatever the modules
#   allow: a seam between two folders of one module.
#
# zn_write_module_table(FILE)
#   The declarations in order, for the include check; called once every module is declared.

set_property(GLOBAL PROPERTY ZN_MODULE_TABLE "")

# One module in the include check's table: kind library, tooling, tool, support or planned.
function(zn_record_module NAME KIND)
    cmake_parse_arguments(R "" "" "DIRS;DEPENDS;TEST_DEPENDS" ${ARGN})
    set(entry "module ${NAME} ${KIND}\n")
    foreach(dir ${R_DIRS})
        string(APPEND entry "dir ${dir}\n")
    endforeach()
    foreach(dep ${R_DEPENDS})
        string(APPEND entry "depends ${dep}\n")
    endforeach()
    foreach(dep ${R_TEST_DEPENDS})
        string(APPEND entry "test_depends ${dep}\n")
    endforeach()
    set_property(GLOBAL APPEND_STRING PROPERTY ZN_MODULE_TABLE "${entry}")
endfunction()

function(zn_folder_rule FROM NEVER TO)
    if(NOT NEVER STREQUAL "NEVER")
        message(FATAL_ERROR "zn_folder_rule(${FROM} NEVER ${TO}): the second word is NEVER")
    endif()
    set_property(GLOBAL APPEND_STRING PROPERTY ZN_MODULE_TABLE "never ${FROM} ${TO}\n")
endfunction()

function(zn_write_module_table FILE)
    get_property(table GLOBAL PROPERTY ZN_MODULE_TABLE)
    file(CONFIGURE OUTPUT ${FILE} CONTENT "# Written by cmake/modules.cmake from the module declarations, lowest first.\n${table}" @ONLY)
endfunction()

function(zn_plan_module NAME)
    cmake_parse_arguments(M "" "" "DIRS;DEPENDS" ${ARGN})
    foreach(dir ${M_DIRS})
        file(GLOB planned ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
        if(planned)
            message(FATAL_ERROR "${dir} holds sources: declare ${NAME} with zn_add_module")
        endif()
    endforeach()
    zn_record_module(${NAME} planned DIRS ${M_DIRS} DEPENDS ${M_DEPENDS})
endfunction()

function(zn_add_tool NAME)
    zn_add_module(tool_${NAME} DIRS tools/${NAME} PROGRAM ${NAME} TOOLS_AND_TESTS KIND tool ${ARGN})
endfunction()

function(zn_add_module NAME)
    cmake_parse_arguments(M "TOOLS_AND_TESTS;E2E_SERIAL" "PROGRAM;KIND"
        "DIRS;DEPENDS;LIBS;TEST_DEPENDS;TEST_LIBS;E2E_BESIDE;E2E_LONG;E2E_LOCKED" ${ARGN})
    if(M_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "zn_add_module(${NAME}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT M_KIND)
        set(M_KIND library)
        if(M_TOOLS_AND_TESTS)
            set(M_KIND tooling)
        endif()
    endif()
    set(sources)
    set(tests)
    set(fuzzers)
    set(benches)
    set(programTests)
    set(main)
    foreach(dir ${M_DIRS})
        if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir})
            message(FATAL_ERROR "zn_add_module(${NAME}): no folder ${dir}")
        endif()
        file(GLOB dirSources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
        foreach(src ${dirSources})
            if(src MATCHES "_test\\.cpp$")
                list(APPEND tests ${src})
            elseif(src MATCHES "_fuzz\\.cpp$")
                list(APPEND fuzzers ${src})
            elseif(src MATCHES "_bench\\.cpp$")
                list(APPEND benches ${src})
            elseif(src MATCHES "_e2e\\.cpp$")
                list(APPEND programTests ${src})
            elseif(src MATCHES "/main\\.cpp$")
                list(APPEND main ${src})
            else()
                list(APPEND sources ${src})
            endif()
        endforeach()
    endforeach()
    zn_record_module(${NAME} ${M_KIND} DIRS ${M_DIRS} DEPENDS ${M_DEPENDS} TEST_DEPENDS ${M_TEST_DEPENDS})

    if(sources)
        add_library(${NAME} STATIC ${sources})
        target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${NAME} PUBLIC ${M_DEPENDS} ${M_LIBS})
    else()
        add_library(${NAME} INTERFACE)
        target_include_directories(${NAME} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${NAME} INTERFACE ${M_DEPENDS} ${M_LIBS})
    endif()

    if(M_PROGRAM)
        list(LENGTH main mainCount)
        if(NOT mainCount EQUAL 1)
            message(FATAL_ERROR "zn_add_module(${NAME}): PROGRAM ${M_PROGRAM} wants one main.cpp in ${M_DIRS}")
        endif()
        add_executable(${M_PROGRAM} ${main})
        target_link_libraries(${M_PROGRAM} PRIVATE ${NAME})
    elseif(main OR programTests)
        message(FATAL_ERROR "zn_add_module(${NAME}): main.cpp and *_e2e.cpp files need PROGRAM")
    endif()

    if(NOT ZN_TESTS)
        return()
    endif()
    set(testLinks ${NAME} ${M_TEST_DEPENDS} ${M_TEST_LIBS})
    if(tests)
        add_executable(test_${NAME} ${tests})
        target_link_libraries(test_${NAME} PRIVATE ${testLinks} zn_test_support GTest::gtest GTest::gmock)
        gtest_discover_tests(test_${NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS test_${NAME} ENVIRONMENT "ZN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    endif()
    foreach(src ${fuzzers})
        get_filename_component(entry ${src} NAME_WE)
        string(REGEX REPLACE "_fuzz$" "" entry ${entry})
        get_filename_component(folder ${src} DIRECTORY)
        set(corpus ${folder}/corpus/${entry})
        if(NOT IS_DIRECTORY ${corpus})
            file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${corpus})
            message(FATAL_ERROR "fuzz entry ${src} has no seed corpus ${shown}/")
        endif()
        add_executable(fuzz_${entry} ${src})
        target_link_libraries(fuzz_${entry} PRIVATE ${testLinks})
        if(ZN_FUZZ)
            target_compile_options(fuzz_${entry} PRIVATE -fsanitize=fuzzer)
            target_link_options(fuzz_${entry} PRIVATE -fsanitize=fuzzer)
            add_test(NAME fuzz_replay.fuzz_${entry} COMMAND fuzz_${entry} -runs=0 ${corpus})
        else()
            target_link_libraries(fuzz_${entry} PRIVATE zn_fuzz_replay)
            add_test(NAME fuzz_replay.fuzz_${entry} COMMAND fuzz_${entry} ${corpus})
        endif()
    endforeach()
    if(benches AND benchmark_FOUND)
        add_executable(bench_${NAME} ${benches})
        target_link_libraries(bench_${NAME} PRIVATE ${testLinks} benchmark::benchmark_main)
    endif()
    if(programTests)
        set(e2e test_${M_PROGRAM}_program)
        add_executable(${e2e} ${programTests})
        target_link_libraries(${e2e} PRIVATE ${testLinks} zn_test_support GTest::gtest)
        add_dependencies(${e2e} ${M_PROGRAM} data_package)
        target_compile_definitions(${e2e} PRIVATE ZN_PROGRAM_PATH="$<TARGET_FILE:${M_PROGRAM}>"
            ZN_DATA_PACKAGE="${CMAKE_BINARY_DIR}/bin/data.bin")
        set(discover ${e2e} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
        set(environment ENVIRONMENT "ZN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
        # The long and the locked tests first, each with its own properties; the rest as the
        # module says, with those left out by name.
        set(named "")
        if(M_E2E_LONG)
            list(JOIN M_E2E_LONG ":" long)
            gtest_discover_tests(${discover} TEST_FILTER "${long}" TEST_LIST longTests
                PROPERTIES RUN_SERIAL FALSE TIMEOUT 400 ${environment})
            set(named "${named}:${long}")
        endif()
        if(M_E2E_LOCKED)
            list(JOIN M_E2E_LOCKED ":" locked)
            gtest_discover_tests(${discover} TEST_FILTER "${locked}" TEST_LIST lockedTests
                PROPERTIES RUN_SERIAL FALSE RESOURCE_LOCK ${e2e}_locked ${environment})
            set(named "${named}:${locked}")
        endif()
        string(REGEX REPLACE "^:" "" named "${named}")
        if(NOT M_E2E_SERIAL)
            set(filter "")
            if(named)
                set(filter TEST_FILTER "-${named}")
            endif()
            gtest_discover_tests(${discover} ${filter} PROPERTIES RUN_SERIAL FALSE ${environment})
        else()
            set(beside "")
            if(M_E2E_BESIDE)
                list(JOIN M_E2E_BESIDE ":" beside)
                gtest_discover_tests(${discover} TEST_FILTER "${beside}" TEST_LIST besideTests
                    PROPERTIES RUN_SERIAL FALSE ${environment})
                set(named "${named}:${beside}")
                string(REGEX REPLACE "^:" "" named "${named}")
            endif()
            set(filter "")
            if(named)
                set(filter TEST_FILTER "-${named}")
            endif()
            gtest_discover_tests(${discover} ${filter} TEST_LIST aloneTests
                PROPERTIES RUN_SERIAL TRUE ${environment})
        endif()
    endif()
endfunction()

# zn_generated_data(OUTPUTS path... COMMAND command... DEPENDS file-or-target...)
#   Files a tool makes for the demo package, each a path within the generated tree
#   (ZN_GENDATA_DIR, for example img/font0.png). Called from data/CMakeLists.txt before the package
#   rule, which packs the generated tree beside data/ (an entry in both is refused).
function(zn_generated_data)
    cmake_parse_arguments(G "" "" "OUTPUTS;COMMAND;DEPENDS" ${ARGN})
    set(outputs)
    foreach(output ${G_OUTPUTS})
        list(APPEND outputs ${ZN_GENDATA_DIR}/${output})
    endforeach()
    add_custom_command(OUTPUT ${outputs} COMMAND ${G_COMMAND} DEPENDS ${G_DEPENDS}
        COMMENT "Generating ${G_OUTPUTS}" VERBATIM)
    set_property(GLOBAL APPEND PROPERTY ZN_GENDATA_OUTPUTS ${outputs})
endfunction()
