# Configures a small project that takes this one in with add_subdirectory(),
# as a project embedding the workbench does, and fails with CMake's output when
# that configuration fails: every path of the build must come from this
# project's own folders, not from the top of whatever build it sits in.
#
#   cmake -DRORU_SOURCE_DIR=<this source tree> -DWORK_DIR=<scratch folder>
#         -DGENERATOR=<generator> -DCXX_COMPILER=<compiler> -P Subproject.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/outer")
file(WRITE "${WORK_DIR}/outer/CMakeLists.txt"
     "cmake_minimum_required(VERSION 3.25)\n"
     "project(Outer LANGUAGES CXX)\n"
     "add_subdirectory(\"${RORU_SOURCE_DIR}\" roru)\n")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/outer" -B "${WORK_DIR}/build" -G "${GENERATOR}"
            "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DRORU_TESTS=OFF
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
