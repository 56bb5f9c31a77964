# Fails naming every GUI-less program that loads a Qt module which draws or
# plays, and the library it loads, whether it needs it itself or through
# another library.
#
#   cmake -DPROGRAMS=<list file> -DMODULES=<Gui|Widgets|...> [-DONLY=<regex>]
#         -P GuilessLinks.cmake
# The list file holds one "<name>|<program>|<suite source>" line per program:
# a suite counts when its source starts it without a GUI application, a
# program without a source (one per logic library) always. ONLY limits the
# check to the names it matches.
file(STRINGS "${PROGRAMS}" entries)
set(checked 0)
set(faults)
foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([^|]+)\\|([^|]+)\\|(.*)$")
        message(FATAL_ERROR "Unreadable line in ${PROGRAMS}: ${entry}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(program "${CMAKE_MATCH_2}")
    set(source "${CMAKE_MATCH_3}")
    if(DEFINED ONLY AND NOT name MATCHES "${ONLY}")
        continue()
    endif()
    if(source)
        file(STRINGS "${source}" guiless REGEX "^QTEST_(GUILESS|APPLESS)_MAIN\\(")
        if(NOT guiless)
            continue()
        endif()
        set(kind "GUI-less suite")
    else()
        set(kind "logic library")
    endif()
    math(EXPR checked "${checked} + 1")
    if(NOT EXISTS "${program}")
        list(APPEND faults "${name} (${kind}): ${program} was not built")
        continue()
    endif()
    # The loader's own list: everything the program loads, not only what it
    # names itself.
    execute_process(COMMAND ldd "${program}" RESULT_VARIABLE result OUTPUT_VARIABLE loaded
                    ERROR_VARIABLE loaded)
    if(NOT result EQUAL 0)
        list(APPEND faults "${name} (${kind}): ldd cannot read ${program}: ${loaded}")
        continue()
    endif()
    string(REGEX MATCHALL "libQt[0-9]*(${MODULES})\\.so[.0-9]*" drawing "${loaded}")
    list(REMOVE_DUPLICATES drawing)
    if(drawing)
        list(JOIN drawing ", " names)
        list(APPEND faults "${name} (${kind}) loads ${names}: ${program}")
    endif()
endforeach()
if(checked EQUAL 0)
    message(FATAL_ERROR "No program to check was listed in ${PROGRAMS}")
endif()
if(faults)
    list(JOIN faults "\n  " lines)
    message(FATAL_ERROR "GUI-less programs load a Qt module that draws or plays (a logic "
                        "library, and a suite that starts without a GUI application, loads "
                        "none):\n  ${lines}")
endif()
message(STATUS "None of ${checked} GUI-less programs loads Qt GUI, Widgets or Multimedia.")
