# Logic libraries hold the bytes, texts and files of the program and are driven
# by tests without a window, so they may not include a header of a Qt GUI
# module (Qt GUI, Qt Widgets...) or of Qt Multimedia, a window header or a
# shell or application header, nor link or reach those modules or libraries.
# Qt Multimedia brings Qt GUI with it, so the sound player is a window library;
# a logic library reads sound files with Qt Core and libsndfile alone.
# roru_check_logic_only() fails the configuration (and with it ./test) when
# one does, reporting every breach of the run rather than only the first.
#
# An include is judged by the file it names, found the way the compiler finds
# it, so a sibling's bare name ("MotionWin.h"), angle brackets
# (<motion/MotionWin.h>) and Qt's lower-case headers (<qimage.h>) are all seen
# for what they are. A link is judged by everything it brings into the
# library's compile, so a module that drags Qt GUI in is refused too.
#
# The include lines are read as they are usually written, which is what lets
# a breach be reported with its file and include; a logic file's directive
# written otherwise (a computed #include NAME, #include_next, a comment or a
# line continuation in it) is refused, since it cannot be judged. What they
# cannot show (an include through a header no target lists, a library that
# reaches the link only) tests/house catches in the built programs, by what
# they load.
#
# Nothing here is a hand-kept list of files or targets: the window side is
# every target of src/shell and src/app, every window library (a target named
# roru_<folder>_ui) and the roru_windows archive; every other library under
# src/ is a logic library, and the window headers are the headers the window
# side's targets list.

# The Qt modules that draw or paint. Used both as link names (Qt6::<name>) and
# as include folders (Qt<name>/).
set(RORU_GUI_MODULES Gui Widgets OpenGL OpenGLWidgets MultimediaWidgets PrintSupport)

# Every target defined in `dir` and the folders below it.
function(roru_targets_below dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        roru_targets_below("${sub}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(roru_is_window_side target out)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${dir}")
    if(target MATCHES "_ui$" OR target STREQUAL "roru_windows"
       OR folder MATCHES "^(shell|app)(/|$)")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# A target's source paths, absolute and normalised.
function(roru_target_sources target out)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
        set(sources)
    endif()
    set(paths)
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${dir}")
        list(APPEND paths "${source}")
    endforeach()
    set(${out} ${paths} PARENT_SCOPE)
endfunction()

# Qt's include folder, the one holding QtCore/, QtGui/ and the other modules.
function(roru_qt_include_root out)
    set(qtRoot)
    get_target_property(dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
        if(dir MATCHES "/QtCore$")
            get_filename_component(qtRoot "${dir}" DIRECTORY)
        endif()
    endforeach()
    if(NOT qtRoot OR NOT IS_DIRECTORY "${qtRoot}/QtGui")
        message(FATAL_ERROR "The Qt GUI headers were not found beside Qt Core's")
    endif()
    get_filename_component(qtRoot "${qtRoot}" ABSOLUTE)
    set(${out} "${qtRoot}" PARENT_SCOPE)
endfunction()

# What a target's compile sees: its own links and, through each, that
# library's public links, but not what a static library links privately
# ($<LINK_ONLY:...>). Sets <linksOut> to those libraries (Qt's named Qt6::...),
# <viasOut> to the target's own link each one came through (same order),
# <dirsOut> to the include folders of the target and of the project's targets
# among them, as written (generator expressions too), and <dirViasOut> to the
# target or link each folder came through. The walk does not go past a library
# whose name matches <stopRegex>.
function(roru_visible_links target stopRegex linksOut viasOut dirsOut dirViasOut)
    get_target_property(dirs ${target} INCLUDE_DIRECTORIES)
    if(NOT dirs)
        set(dirs)
    endif()
    set(dirVias)
    foreach(dir IN LISTS dirs)
        list(APPEND dirVias ${target})
    endforeach()
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(NOT direct)
        set(direct)
    endif()
    set(queue)
    set(queueVias)
    foreach(link IN LISTS direct)
        string(REGEX REPLACE "^Qt::" "Qt6::" link "${link}")
        list(APPEND queue "${link}")
        list(APPEND queueVias "${link}")
    endforeach()
    set(links)
    set(vias)
    while(queue)
        list(POP_FRONT queue link)
        list(POP_FRONT queueVias via)
        if(link MATCHES "^\\$<LINK_ONLY:" OR link IN_LIST links)
            continue()
        endif()
        list(APPEND links "${link}")
        list(APPEND vias "${via}")
        if(NOT TARGET "${link}" OR (stopRegex AND link MATCHES "${stopRegex}"))
            continue()
        endif()
        get_target_property(imported "${link}" IMPORTED)
        if(NOT imported)
            get_target_property(more "${link}" INTERFACE_INCLUDE_DIRECTORIES)
            if(NOT more)
                set(more)
            endif()
            foreach(dir IN LISTS more)
                list(APPEND dirs "${dir}")
                list(APPEND dirVias "${via}")
            endforeach()
        endif()
        get_target_property(more "${link}" INTERFACE_LINK_LIBRARIES)
        if(NOT more)
            continue()
        endif()
        foreach(next IN LISTS more)
            string(REGEX REPLACE "^Qt::" "Qt6::" next "${next}")
            list(APPEND queue "${next}")
            list(APPEND queueVias "${via}")
        endforeach()
    endwhile()
    set(${linksOut} ${links} PARENT_SCOPE)
    set(${viasOut} ${vias} PARENT_SCOPE)
    set(${dirsOut} ${dirs} PARENT_SCOPE)
    set(${dirViasOut} ${dirVias} PARENT_SCOPE)
endfunction()

# Finds the file each include of a target's sources names, as the compiler
# finds it: a quoted name beside its source first, then either name in <dirs>
# in order and last in Qt's include folder <qtRoot> and every Qt module folder
# in it (all of them, so that a lower-case <qimage.h> is seen to be Qt GUI's
# even where the target could not compile it; no Qt folders when <qtRoot> is
# empty). Sets <sourcesOut>, <namesOut> (the name as written, with its brackets
# or quotes) and <filesOut> to one entry per include whose file lies in one of
# the folders <keep> (a list of paths ending in "/"); names found nowhere
# (standard and system headers) and files elsewhere are left out.
# One call per target, with the answers kept across its files: a function call
# per include costs more than all the file checks. With a ninth argument, sets
# it to the sources and lines ("<source>|<line>") of every include directive it
# cannot read: a computed name (#include NAME), #include_next, a comment or
# line continuation inside the directive, or the %: spelling of #.
function(roru_target_includes target dirs qtRoot keep sourcesOut namesOut filesOut)
    set(unreadable)
    set(qtDirs)
    if(qtRoot)
        file(GLOB modules LIST_DIRECTORIES true "${qtRoot}/Qt*")
        set(qtDirs "${qtRoot}" ${modules})
    endif()
    roru_target_sources(${target} sources)
    set(outSources)
    set(outNames)
    set(outFiles)
    foreach(source IN LISTS sources)
        if(NOT EXISTS "${source}")
            continue()
        endif()
        get_filename_component(here "${source}" DIRECTORY)
        file(STRINGS "${source}" lines REGEX "^[ \t]*(#|%:)[ \t]*(include|/\\*|\\\\$)")
        foreach(line IN LISTS lines)
            if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*(<([^>]+)>|\"([^\"]+)\")[ \t\r]*(//.*|/\\*.*)?$")
                # A line ending in a backslash would escape the list's next
                # separator; one read before another such line reaches here
                # joined to it, at a ";" where its backslash was.
                string(FIND "${line}" ";" joined)
                if(joined GREATER_EQUAL 0)
                    string(SUBSTRING "${line}" 0 ${joined} line)
                    string(APPEND line "\\")
                endif()
                if(line MATCHES "^(.*)\\\\$")
                    set(line "${CMAKE_MATCH_1}\\ (continued on the next line)")
                endif()
                list(APPEND unreadable "${source}|${line}")
                continue()
            endif()
            set(written "${CMAKE_MATCH_1}")
            if(CMAKE_MATCH_2)
                set(name "${CMAKE_MATCH_2}")
                set(search ${dirs} ${qtDirs})
                string(MD5 key "<${name}")
            else()
                set(name "${CMAKE_MATCH_3}")
                set(search "${here}" ${dirs} ${qtDirs})
                string(MD5 key "${here}|${name}")
            endif()
            if(NOT DEFINED found_${key})
                set(found_${key} "")
                foreach(dir IN LISTS search)
                    # <QtCore> names the module header QtCore/QtCore, not the folder.
                    if(EXISTS "${dir}/${name}" AND NOT IS_DIRECTORY "${dir}/${name}")
                        get_filename_component(file "${dir}/${name}" ABSOLUTE)
                        foreach(folder IN LISTS keep)
                            string(FIND "${file}" "${folder}" at)
                            if(at EQUAL 0)
                                set(found_${key} "${file}")
                            endif()
                        endforeach()
                        break()
                    endif()
                endforeach()
            endif()
            if(found_${key})
                list(APPEND outSources "${source}")
                list(APPEND outNames "${written}")
                list(APPEND outFiles "${found_${key}}")
            endif()
        endforeach()
    endforeach()
    set(${sourcesOut} ${outSources} PARENT_SCOPE)
    set(${namesOut} ${outNames} PARENT_SCOPE)
    set(${filesOut} ${outFiles} PARENT_SCOPE)
    if(ARGC GREATER 7)
        set(${ARGV7} ${unreadable} PARENT_SCOPE)
    endif()
endfunction()

# Checks every logic library's links and includes.
function(roru_check_logic_only)
    roru_qt_include_root(qtRoot)
    list(JOIN RORU_GUI_MODULES "|" guiNames)
    set(guiLinkRegex "^Qt6::(${guiNames})$")
    set(guiFolderRegex "^Qt(${guiNames})/")
    # The folders whose headers a logic file may not, or not always, include.
    set(watched "${PROJECT_SOURCE_DIR}/src/" "${qtRoot}/QtMultimedia/")
    foreach(module IN LISTS RORU_GUI_MODULES)
        list(APPEND watched "${qtRoot}/Qt${module}/")
    endforeach()

    roru_targets_below("${PROJECT_SOURCE_DIR}/src" targets)
    set(windowSide)
    set(logic)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        roru_is_window_side(${target} isWindow)
        if(isWindow)
            list(APPEND windowSide ${target})
            roru_target_sources(${target} sources)
            foreach(source IN LISTS sources)
                if(source MATCHES "\\.h$")
                    string(MD5 key "${source}")
                    set(windowHeader_${key} ${target})
                endif()
            endforeach()
        elseif(type STREQUAL "STATIC_LIBRARY")
            list(APPEND logic ${target})
        endif()
    endforeach()
    if(NOT logic OR NOT windowSide)
        message(FATAL_ERROR "No logic libraries or no window libraries were found under src/")
    endif()
    # For the check of what the built programs load (tests/house).
    set_property(GLOBAL PROPERTY RORU_LOGIC_LIBRARIES ${logic})

    # Where a Qt Multimedia breach should go instead: the window libraries that
    # link it themselves (the player's), found rather than named.
    set(players)
    foreach(target IN LISTS windowSide)
        get_target_property(links ${target} LINK_LIBRARIES)
        if(links MATCHES "(^|;)Qt6?::Multimedia(;|$)")
            list(APPEND players ${target})
        endif()
    endforeach()
    set(playing "Qt Multimedia brings Qt GUI, so sound playing belongs on the window side")
    if(players)
        list(JOIN players ", " players)
        string(APPEND playing ", in ${players}")
    endif()

    foreach(target IN LISTS logic)
        set(stop "${guiLinkRegex}|^Qt6::Multimedia$")
        roru_visible_links(${target} "${stop}" links vias dirs dirVias)
        foreach(link via IN ZIP_LISTS links vias)
            if(link STREQUAL via)
                set(how "links ${link}")
            else()
                set(how "reaches ${link} through ${via}")
            endif()
            if(link MATCHES "${guiLinkRegex}" OR link IN_LIST windowSide)
                message(SEND_ERROR "${target} is a logic library but ${how}")
            endif()
            if(link STREQUAL "Qt6::Multimedia")
                message(SEND_ERROR "${target} is a logic library but ${how}: ${playing}")
            endif()
        endforeach()

        # Qt GUI's folders on the include path would let <qimage.h> compile.
        set(plainDirs)
        foreach(dir via IN ZIP_LISTS dirs dirVias)
            if(dir MATCHES "^\\$<")
                if(dir MATCHES "TARGET_PROPERTY:")
                    message(SEND_ERROR "${target} is a logic library but gets the include folders "
                                        "${dir} through ${via}: list the folders themselves, so "
                                        "that they can be checked for Qt GUI's")
                endif()
                continue()
            endif()
            file(RELATIVE_PATH inQt "${qtRoot}" "${dir}")
            if(inQt MATCHES "^Qt(${guiNames})(/|$)")
                message(SEND_ERROR "${target} is a logic library but gets Qt GUI's include "
                                    "folder ${dir} through ${via}")
            endif()
            list(APPEND plainDirs "${dir}")
        endforeach()
        roru_target_includes(${target} "${plainDirs}" "${qtRoot}" "${watched}" sources names files
                             unreadable)
        # What the check cannot read it cannot judge, and a header-only piece
        # of Qt GUI included that way loads nothing the built programs' check
        # would see.
        foreach(entry IN LISTS unreadable)
            string(FIND "${entry}" "|" bar)
            string(SUBSTRING "${entry}" 0 ${bar} source)
            math(EXPR bar "${bar} + 1")
            string(SUBSTRING "${entry}" ${bar} -1 line)
            string(STRIP "${line}" line)
            message(SEND_ERROR "${source} (in logic library ${target}) has a directive the "
                                "layering check cannot read: ${line}; a logic file writes each "
                                "include plainly, on one line (#include <...> or \"...\"), so "
                                "that it can be judged")
        endforeach()
        foreach(source name file IN ZIP_LISTS sources names files)
            set(where "${source} (in logic library ${target})")
            file(RELATIVE_PATH inQt "${qtRoot}" "${file}")
            file(RELATIVE_PATH inSrc "${PROJECT_SOURCE_DIR}/src" "${file}")
            string(MD5 key "${file}")
            if(inQt MATCHES "${guiFolderRegex}")
                message(SEND_ERROR "${where} includes a Qt GUI header: ${name} (${file})")
            elseif(inQt MATCHES "^QtMultimedia/")
                message(SEND_ERROR "${where} includes a Qt Multimedia header: ${name} "
                                    "(${file}); ${playing}")
            elseif(inSrc MATCHES "^(shell|app)/")
                message(SEND_ERROR "${where} includes a shell or application header: ${name} (${file})")
            elseif(windowHeader_${key})
                message(SEND_ERROR "${where} includes a window header of "
                                    "${windowHeader_${key}}: ${name} (${file})")
            endif()
        endforeach()
    endforeach()
endfunction()

# A window library that includes another window library's header links that
# library, so the build states every window-to-window use and CMake can order
# them (and refuse a circle). roru_check_window_uses() fails the configuration
# when a use is not declared.
function(roru_check_window_uses)
    roru_targets_below("${PROJECT_SOURCE_DIR}/src" targets)
    set(windowLibraries)
    foreach(target IN LISTS targets)
        if(target MATCHES "_ui$")
            list(APPEND windowLibraries ${target})
            roru_target_sources(${target} sources)
            foreach(source IN LISTS sources)
                if(source MATCHES "\\.h$")
                    string(MD5 key "${source}")
                    set(owner_${key} ${target})
                endif()
            endforeach()
        endif()
    endforeach()

    foreach(target IN LISTS windowLibraries)
        get_target_property(links ${target} LINK_LIBRARIES)
        # Qt's folders are left out: only the project's own headers have owners.
        roru_visible_links(${target} "^Qt6::" visible vias dirs dirVias)
        list(FILTER dirs EXCLUDE REGEX "^\\$<")
        roru_target_includes(${target} "${dirs}" "" "${PROJECT_SOURCE_DIR}/src/" sources names files)
        foreach(source name file IN ZIP_LISTS sources names files)
            string(MD5 key "${file}")
            set(owner "${owner_${key}}")
            if(owner AND NOT owner STREQUAL target AND NOT owner IN_LIST links)
                message(SEND_ERROR "${source} (in ${target}) includes ${name} (${file}) "
                                    "of ${owner}, but ${target} does not link ${owner}")
            endif()
        endforeach()
    endforeach()
endfunction()
