# roru_add_test(<folder> <Subject> LIBS <lib>... [SOURCES <extra>...] [TIMEOUT <s>]
#               [LAUNCHER <command>...])
# Builds tests/<folder>/tst_<Subject>.cpp into tst_<Subject> and registers it with CTest,
# run through LAUNCHER's command when one is given.

# The built programs checked for what they load, as
# "<name>|$<TARGET_FILE:...>|<suite source>" entries: every suite, and
# (tests/house) a program per logic library, with no source. house/GuilessLinks
# reads the programs themselves, so no spelling of an include or a link gets
# past it; it takes a suite whose source starts without a GUI application
# (QTEST_GUILESS_MAIN) for GUI-less when it runs, so the list need not be
# configured again when a suite's source changes.
add_custom_target(roru_guiless_programs)

function(roru_add_test folder subject)
    cmake_parse_arguments(T "" "TIMEOUT" "LIBS;SOURCES;LAUNCHER" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(target tst_${subject})
    add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/${folder}/tst_${subject}.cpp ${T_SOURCES})
    target_link_libraries(${target} PRIVATE ${T_LIBS} Qt6::Test roru_warnings)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${folder}/${subject} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${target}>)
    set_property(TARGET roru_guiless_programs APPEND PROPERTY RORU_PROGRAMS
        "${target}|$<TARGET_FILE:${target}>|${PROJECT_SOURCE_DIR}/tests/${folder}/tst_${subject}.cpp")
    roru_test_home(${folder}/${subject} ${T_TIMEOUT})
endfunction()

# roru_test_home(<test name> <timeout s> [<VAR=value>...])
# Each test gets its own home folder, so nothing a test does (preference
# files under Documents, caches) reaches the real user's files, and tests
# running in parallel do not share them. The test's name is its folder there.
function(roru_test_home name timeout)
    set(home ${PROJECT_BINARY_DIR}/test-home/${name})
    file(MAKE_DIRECTORY ${home})
    set(environment QT_QPA_PLATFORM=offscreen RORU_BUILD_DIR=${PROJECT_BINARY_DIR} HOME=${home}
        XDG_CONFIG_HOME=${home}/.config XDG_DATA_HOME=${home}/.local/share
        XDG_CACHE_HOME=${home}/.cache ${ARGN})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}")
endfunction()
