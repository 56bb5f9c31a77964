# Plants, in a copy of the project, one small logic library for each way of
# including a Qt GUI header that the configure-time include check does not
# see: through a header that no target lists, in which the directive is plain,
# computed, broken by a comment or a line continuation, or #include_next (the
# check refuses the last four in a file it reads). Each has a GUI-less suite
# of its own. Each compiles and links: Qt GUI reaches the link only, as a
# static library's private link does, which the configure-time link check
# does not follow. The copy must configure; then only the planted programs are
# built, and the check of what programs load (GuilessLinks.cmake) must name
# each planted library and suite, and neither of a clean one planted beside
# them (so a check that fails for another reason cannot pass for caught
# faults).
#
#   cmake -DRORU_SOURCE_DIR=<this source tree> -DWORK_DIR=<scratch folder>
#         -DGENERATOR=<generator> -DCXX_COMPILER=<compiler> -DMODULES=<Gui|...>
#         -P GuilessLinksPlants.cmake
set(tree "${WORK_DIR}/tree")
set(build "${WORK_DIR}/build")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${tree}")
file(COPY "${RORU_SOURCE_DIR}/CMakeLists.txt" "${RORU_SOURCE_DIR}/cmake"
          "${RORU_SOURCE_DIR}/src" "${RORU_SOURCE_DIR}/fuzz" "${RORU_SOURCE_DIR}/scripts"
          "${RORU_SOURCE_DIR}/tests"
     DESTINATION "${tree}")

# Each kind of plant and the text of its source file; "clean" is the harmless one.
set(kinds clean forwarding computed comment continued next)
set(text_clean "#include <QString>\nint PlantedWidth() { return QString(\"abc\").size(); }")
# The directive of each other kind, in a header listed in no target.
set(include_forwarding "#include <QtGui/QImage>")
set(include_computed "#define PLANTED_PICTURE <QtGui/QImage>\n#include PLANTED_PICTURE")
set(include_comment "#include /* the picture class */ <QtGui/QImage>")
set(include_continued "#include \\\n    <QtGui/QImage>")
set(include_next "#include_next <QtGui/QImage>")

string(CONCAT planting "# Reaches the link only, as the private link of a static library does.\n"
             "add_library(planted_gui_link INTERFACE)\n"
             "target_link_libraries(planted_gui_link INTERFACE \$<LINK_ONLY:Qt6::Gui>)\n")
set(suites "")
set(targets)
foreach(kind IN LISTS kinds)
    string(SUBSTRING "${kind}" 0 1 first)
    string(TOUPPER "${first}" first)
    string(SUBSTRING "${kind}" 1 -1 rest)
    set(subject "Planted${first}${rest}")
    if(NOT kind STREQUAL "clean")
        file(WRITE "${tree}/src/planted/${subject}Picture.h" "#pragma once\n${include_${kind}}\n")
        string(CONCAT text_${kind} "#include \"planted/${subject}Picture.h\"\n"
               "int PlantedWidth() { return QImage(3, 2, QImage::Format_RGB32).width(); }")
    endif()
    file(WRITE "${tree}/src/planted/${subject}.cpp" "${text_${kind}}\n")
    string(APPEND planting
           "add_library(roru_planted_${kind} STATIC \"\${CMAKE_CURRENT_SOURCE_DIR}/planted/${subject}.cpp\")\n"
           "target_link_libraries(roru_planted_${kind} PUBLIC Qt6::Core roru_warnings)\n")
    if(NOT kind STREQUAL "clean")
        string(APPEND planting "target_link_libraries(roru_planted_${kind} PRIVATE planted_gui_link)\n")
    endif()
    file(WRITE "${tree}/tests/planted/tst_${subject}.cpp"
         "#include <QTest>\n\nint PlantedWidth();\n\n"
         "class tst_${subject} : public QObject\n{\n    Q_OBJECT\nprivate slots:\n"
         "    void width() { QCOMPARE(PlantedWidth(), 3); }\n};\n\n"
         "QTEST_GUILESS_MAIN(tst_${subject})\n#include \"tst_${subject}.moc\"\n")
    string(APPEND suites "roru_add_test(planted ${subject} LIBS roru_planted_${kind})\n")
    list(APPEND targets tst_${subject} house_links_roru_planted_${kind})
endforeach()
file(WRITE "${tree}/src/Planted.cmake" "${planting}")
file(APPEND "${tree}/src/CMakeLists.txt" "\ninclude(\"\${CMAKE_CURRENT_SOURCE_DIR}/Planted.cmake\")\n")
file(WRITE "${tree}/tests/planted/CMakeLists.txt" "${suites}")
file(APPEND "${tree}/tests/CMakeLists.txt" "add_subdirectory(planted)\n")

execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${tree}" -B "${build}" -G "${GENERATOR}"
            "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DRORU_TESTS=ON
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The copy does not configure with the planted libraries:\n${output}")
endif()
set(jobs)
if(DEFINED ENV{RORU_JOBS})
    set(jobs -j $ENV{RORU_JOBS})
endif()
execute_process(
    COMMAND "${CMAKE_COMMAND}" --build "${build}" ${jobs} --target ${targets}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The planted libraries and suites do not build:\n${output}")
endif()

execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAMS=${build}/tests/house/guiless-programs.txt"
            "-DMODULES=${MODULES}" "-DONLY=^(tst_Planted|roru_planted_)"
            -P "${CMAKE_CURRENT_LIST_DIR}/GuilessLinks.cmake"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "The check passed every planted program:\n${output}")
endif()
# CMake may wrap long messages; read them as one line.
string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
if(output MATCHES "roru_planted_clean|PlantedClean")
    message(FATAL_ERROR "The check reported the clean library or its suite:\n${output}")
endif()
set(missed)
foreach(kind IN LISTS kinds)
    if(kind STREQUAL "clean")
        continue()
    endif()
    string(SUBSTRING "${kind}" 0 1 first)
    string(TOUPPER "${first}" first)
    string(SUBSTRING "${kind}" 1 -1 rest)
    foreach(name tst_Planted${first}${rest} roru_planted_${kind})
        if(NOT output MATCHES " ${name} \\([^)]*\\) loads libQt6Gui")
            list(APPEND missed ${name})
        endif()
    endforeach()
endforeach()
if(missed)
    list(JOIN missed ", " names)
    message(FATAL_ERROR "Not reported as loading Qt GUI: ${names}\n${output}")
endif()
