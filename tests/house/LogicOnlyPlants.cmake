# Plants faults into a copy of the project's build files and sources and
# checks that configuring the copy fails with the layering checks' message for
# each: a logic file including a window, shell, Qt GUI or Qt Multimedia header
# however it is spelled, a logic library reaching Qt GUI or Qt Multimedia
# through its links or include folders, a window library including another's
# header without linking it. The checks report every breach of a run, so all
# faults are planted together and the copy is configured twice: first with
# only a harmless plant, which must pass (so a copy that fails for another
# reason cannot pass for caught faults), then with every fault.
#
#   cmake -DRORU_SOURCE_DIR=<this source tree> -DWORK_DIR=<scratch folder>
#         -DGENERATOR=<generator> -DCXX_COMPILER=<compiler> -P LogicOnlyPlants.cmake
set(tree "${WORK_DIR}/tree")
set(build "${WORK_DIR}/build")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${tree}")
file(COPY "${RORU_SOURCE_DIR}/CMakeLists.txt" "${RORU_SOURCE_DIR}/cmake"
          "${RORU_SOURCE_DIR}/src" "${RORU_SOURCE_DIR}/fuzz" "${RORU_SOURCE_DIR}/scripts"
     DESTINATION "${tree}")
file(APPEND "${tree}/src/CMakeLists.txt" "\ninclude(\"\${CMAKE_CURRENT_SOURCE_DIR}/Planted.cmake\")\n")

function(configure_copy resultOut outputOut)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${tree}" -B "${build}" -G "${GENERATOR}"
                "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DRORU_TESTS=OFF
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    # CMake wraps long messages; the checks read them as one line.
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
    set(${resultOut} "${result}" PARENT_SCOPE)
    set(${outputOut} "${flat}" PARENT_SCOPE)
endfunction()

# plant(<case> <target> <folder under src/> <file text> <more CMake> <expected>)
# adds a file of that text in that folder to the target and runs <more CMake>
# once every folder is set up. <expected> is a regular expression that the
# configuration's output must match.
set(cases)
set(planting "")
function(plant name target folder text cmake expected)
    list(LENGTH cases index)
    set(file "${folder}/Planted${index}.cpp")
    file(WRITE "${tree}/src/${file}" "${text}\n")
    string(APPEND planting
           "target_sources(${target} PRIVATE \"\${CMAKE_CURRENT_SOURCE_DIR}/${file}\")\n${cmake}\n")
    set(planting "${planting}" PARENT_SCOPE)
    set(cases ${cases} "${name}" PARENT_SCOPE)
    set(expected_${index} "${expected}" PARENT_SCOPE)
endfunction()

file(WRITE "${tree}/src/motion/Harmless.cpp"
     "#include \"motion/MotionScript.h\"\n#include \"MotionStepper.h\"\n"
     "#include <QString>\n#include <QtCore>\n#include <vector>\n"
     "#  include <QList> // a comment after the name\n#include <QMap> /* and another */\n"
     "#define ROTATE(x) ((x) + 1)\n")
file(WRITE "${tree}/src/Planted.cmake"
     "target_sources(roru_motion PRIVATE \"\${CMAKE_CURRENT_SOURCE_DIR}/motion/Harmless.cpp\")\n")
configure_copy(result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The copy does not configure with a harmless plant:\n${output}")
endif()

set(here "src/motion/Planted[0-9]+.cpp \\(in logic library roru_motion\\)")

plant("window header by folder" roru_motion motion
      "#include \"motion/MotionWin.h\"" ""
      "${here} includes a window header of roru_motion_ui: \"motion/MotionWin.h\"")
plant("window header as a sibling" roru_motion motion
      "#include \"MotionWin.h\"" ""
      "${here} includes a window header of roru_motion_ui: \"MotionWin.h\"")
plant("window header in angle brackets" roru_motion motion
      "#include <motion/MotionWin.h>" ""
      "${here} includes a window header of roru_motion_ui: <motion/MotionWin.h>")
plant("window header of another folder" roru_motion motion
      "#include \"../pose/PoseWin.h\"" ""
      "${here} includes a window header of roru_pose_ui: \"../pose/PoseWin.h\"")
plant("shell header" roru_motion motion
      "#include <shell/MenuBar1.h>" ""
      "${here} includes a shell or application header: <shell/MenuBar1.h>")
plant("lower-case Qt GUI header" roru_motion motion
      "#include <qimage.h>" ""
      "${here} includes a Qt GUI header: <qimage.h> \\(.*/QtGui/qimage.h\\)")
plant("lower-case Qt Widgets header" roru_motion motion
      "#include <qwidget.h>" ""
      "${here} includes a Qt GUI header: <qwidget.h> \\(.*/QtWidgets/qwidget.h\\)")
plant("Qt GUI module header" roru_motion motion
      "#include <QtGui>" ""
      "${here} includes a Qt GUI header: <QtGui>")
# What every Qt Multimedia breach of a logic library is told.
string(CONCAT playing "Qt Multimedia brings Qt GUI, so sound playing belongs on the window side, "
       "in roru_sound_ui")
plant("Qt Multimedia header" roru_motion motion
      "#include <QAudioSink>" ""
      "${here} includes a Qt Multimedia header: <QAudioSink> \\(.*/QtMultimedia/QAudioSink\\); ${playing}")
plant("Qt Multimedia header by its folder in the sound library" roru_sound voice
      "#include <QtMultimedia/QAudioFormat>" ""
      "src/voice/Planted[0-9]+.cpp \\(in logic library roru_sound\\) includes a Qt Multimedia header: <QtMultimedia/QAudioFormat> .*; ${playing}")
plant("Qt GUI header in the sound library" roru_sound voice
      "#include <QImage>" ""
      "src/voice/Planted[0-9]+.cpp \\(in logic library roru_sound\\) includes a Qt GUI header: <QImage>")

# A directive the check cannot read is refused: with a computed name, a
# header-only piece of Qt GUI (qRgb) would compile and load nothing GUI.
set(unreadable "${here} has a directive the layering check cannot read:")
plant("computed include of a header-only Qt GUI piece" roru_motion motion
      "#define PLANTED_HEADER <QtGui/qrgb.h>\n#include PLANTED_HEADER\nunsigned PlantedRgb() { return qRgb(1, 2, 3); }"
      "" "${unreadable} #include PLANTED_HEADER;")
plant("include_next" roru_motion motion
      "#include_next <qimage.h>" "" "${unreadable} #include_next <qimage.h>;")
plant("comment inside the directive" roru_motion motion
      "#include /* why */ <QImage>" "" "${unreadable} #include /\\* why \\*/ <QImage>;")
plant("comment between the hash and the word" roru_motion motion
      "#/**/include <QImage>" "" "${unreadable} #/\\*\\*/include <QImage>;")
plant("line continuation inside the directive" roru_motion motion
      "#include \\\n<QImage>" "" "${unreadable} #include \\\\ \\(continued on the next line\\);")
plant("digraph spelling of the hash" roru_motion motion
      "%:include <QImage>" "" "${unreadable} %:include <QImage>;")

set(harmless "#include <QString>")
plant("logic library reaching Qt GUI through another library" roru_motion motion "${harmless}"
      "add_library(planted_bridge INTERFACE)\ntarget_link_libraries(planted_bridge INTERFACE Qt6::Gui)\ntarget_link_libraries(roru_motion PRIVATE planted_bridge)"
      "roru_motion is a logic library but reaches Qt6::Gui through planted_bridge")
plant("logic library linking a window library" roru_motion motion "${harmless}"
      "target_link_libraries(roru_motion PRIVATE roru_pose_ui)"
      "roru_motion is a logic library but links roru_pose_ui")
plant("logic library linking Qt Multimedia" roru_motion motion
      "${harmless}" "target_link_libraries(roru_motion PRIVATE Qt6::Multimedia)"
      "roru_motion is a logic library but links Qt6::Multimedia: ${playing}")
plant("sound library linking Qt Multimedia privately" roru_sound voice "${harmless}"
      "target_link_libraries(roru_sound PRIVATE Qt::Multimedia)"
      "roru_sound is a logic library but links Qt6::Multimedia: ${playing}")
plant("sound library passing on the include folders of Qt Multimedia's links" roru_sound
      voice "${harmless}"
      "target_include_directories(roru_sound PUBLIC \$<TARGET_PROPERTY:Qt6::Multimedia,INTERFACE_INCLUDE_DIRECTORIES>)"
      "roru_sound is a logic library but gets the include folders .*TARGET_PROPERTY:Qt6::Multimedia")
plant("logic library given Qt GUI's include folder" roru_motion motion "${harmless}"
      "get_target_property(gui Qt6::Gui INTERFACE_INCLUDE_DIRECTORIES)\ntarget_include_directories(roru_common PUBLIC \${gui})"
      "is a logic library but gets Qt GUI's include folder .*/QtGui through roru_common")

plant("window library including an unlinked window header in angle brackets" roru_readout_ui
      readout "#include <pose/PoseWin.h>" ""
      "src/readout/Planted[0-9]+.cpp \\(in roru_readout_ui\\) includes <pose/PoseWin.h> .* of roru_pose_ui, but roru_readout_ui does not link roru_pose_ui")

file(WRITE "${tree}/src/Planted.cmake" "${planting}")
configure_copy(result output)
if(result EQUAL 0)
    message(FATAL_ERROR "The copy configures with every fault planted:\n${output}")
endif()
set(missed)
foreach(name IN LISTS cases)
    list(FIND cases "${name}" index)
    if(output MATCHES "${expected_${index}}")
        message(STATUS "caught: ${name}")
    else()
        message(STATUS "MISSED: ${name} (expected: ${expected_${index}})")
        list(APPEND missed "${name}")
    endif()
endforeach()
if(missed)
    list(JOIN missed "; " names)
    message(FATAL_ERROR "Planted faults not reported as expected: ${names}\n${output}")
endif()
