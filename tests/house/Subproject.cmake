# Configures a small project that takes this one in with add_subdirectory(),
# as a project embedding the workbench does, and fails with CMake's output when
# that configuration fails: every path of the build must come from this
# project's own folders, not from the top of whatever build it sits in. The
# outer project gathers its programs in a folder of its own, as many do; the
# picture suite is built there and must find the window pictures the way the
# program does.
#
#   cmake -DRORU_SOURCE_DIR=<this source tree> -DWORK_DIR=<scratch folder>
#         -DGENERATOR=<generator> -DCXX_COMPILER=<compiler> -P Subproject.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/outer")
file(WRITE "${WORK_DIR}/outer/CMakeLists.txt"
     "cmake_minimum_required(VERSION 3.25)\n"
     "project(Outer LANGUAGES CXX)\n"
     "set(CMAKE_RUNTIME_OUTPUT_DIRECTORY \"\${CMAKE_BINARY_DIR}/bin\")\n"
     "add_subdirectory(\"${RORU_SOURCE_DIR}\" roru)\n")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/outer" -B "${WORK_DIR}/build" -G "${GENERATOR}"
            "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DRORU_TESTS=ON
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The project does not configure inside another one:\n${output}")
endif()
# The window pictures are drawn, and installed from, beside the embedded
# program rather than at the top of the outer build.
file(READ "${WORK_DIR}/build/roru/src/shell/pictures/cmake_install.cmake" install)
string(FIND "${install}" "${WORK_DIR}/build/roru/src/Resources" at)
if(at EQUAL -1)
    message(FATAL_ERROR "The window pictures are not made in ${WORK_DIR}/build/roru/src/Resources")
endif()

# The picture suite, built where the outer project puts programs, looks for the
# pictures as the program does (only its check of every picture runs: the
# others draw pictures of their own).
set(jobs)
if(DEFINED ENV{RORU_JOBS})
    set(jobs -j $ENV{RORU_JOBS})
endif()
execute_process(
    COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}/build" --target tst_Pictures ${jobs}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The picture suite does not build inside another project:\n${output}")
endif()
set(suite "${WORK_DIR}/build/bin/tst_Pictures")
if(NOT EXISTS "${suite}")
    message(FATAL_ERROR "The picture suite is not in the outer project's folder ${WORK_DIR}/build/bin")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}/home")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "HOME=${WORK_DIR}/home"
            "${suite}" everyPictureShipsUnderItsName
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "With the outer project's program folder, the window pictures are not "
                        "found beside it:\n${output}")
endif()
