# The programs' Japanese messages: English source texts in the code, their Japanese in a .ts
# file kept in the source tree, compiled by lrelease (Debian's qt6-l10n-tools) into a .qm
# that is built into the program as a Qt resource, ":/i18n/NAME_ja.qm".
#
# zelmora_add_translation(TARGET NAME TS SOURCES...) compiles TS for TARGET; an entry left
# untranslated fails the build. The target NAME_lupdate brings TS up to date with the texts of
# SOURCES (files or folders), and the test NAME_translated fails while any text there has no
# Japanese in TS.
#
# Run as a script (cmake -P) with MODE=lrelease or MODE=check, it does those two steps.

find_program(ZELMORA_LUPDATE lupdate HINTS /usr/lib/qt6/bin)
find_program(ZELMORA_LRELEASE lrelease HINTS /usr/lib/qt6/bin)

# Fails with the source texts of TS still waiting for their Japanese.
function(zelmora_fail_on_unfinished ts what)
    file(READ ${ts} text)
    string(REGEX MATCHALL "<source>[^<]*</source>[ \n]*(<comment>[^<]*</comment>[ \n]*)?<translation type=\"unfinished\""
                 unfinished "${text}")
    list(LENGTH unfinished count)
    if(count GREATER 0)
        set(list "")
        foreach(entry IN LISTS unfinished)
            string(REGEX REPLACE "^<source>([^<]*)</source>.*" "\\1" source "${entry}")
            string(APPEND list "\n  ${source}")
        endforeach()
        message(FATAL_ERROR "${ts}: ${count} text(s) ${what} without Japanese:${list}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    if(MODE STREQUAL "lrelease")
        zelmora_fail_on_unfinished(${TS} "left")
        get_filename_component(folder ${QM} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        execute_process(COMMAND ${LRELEASE} ${TS} -qm ${QM} RESULT_VARIABLE status OUTPUT_VARIABLE out
                        ERROR_VARIABLE out)
        if(NOT status EQUAL 0 OR out MATCHES "[1-9][0-9]* unfinished" OR out MATCHES "Ignored [1-9]")
            message(FATAL_ERROR "lrelease ${TS}:\n${out}")
        endif()
    elseif(MODE STREQUAL "check")
        # lupdate on a copy: a text of the code that the .ts lacks comes in unfinished.
        get_filename_component(name ${TS} NAME)
        file(MAKE_DIRECTORY ${WORK})
        file(COPY_FILE ${TS} ${WORK}/${name})
        separate_arguments(sources UNIX_COMMAND "${SOURCES}")
        execute_process(COMMAND ${LUPDATE} -silent -locations none -I ${ROOT} ${sources} -ts ${WORK}/${name}
                        RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "lupdate failed on ${SOURCES}")
        endif()
        zelmora_fail_on_unfinished(${WORK}/${name} "of the code are")
    endif()
    return()
endif()

function(zelmora_add_translation target name ts)
    set(sources "")
    foreach(source IN LISTS ARGN)
        list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endforeach()
    set(ts ${CMAKE_CURRENT_SOURCE_DIR}/${ts})
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/i18n/${name}_ja.qm)
    add_custom_command(OUTPUT ${qm}
        COMMAND ${CMAKE_COMMAND} -DMODE=lrelease -DLRELEASE=${ZELMORA_LRELEASE} -DTS=${ts} -DQM=${qm}
                -P ${PROJECT_SOURCE_DIR}/cmake/translations.cmake
        DEPENDS ${ts} ${PROJECT_SOURCE_DIR}/cmake/translations.cmake
        COMMENT "Compiling the Japanese messages of ${name}")
    qt_add_resources(${target} ${name}_translations PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR}/i18n FILES ${qm})
    add_custom_target(${name}_lupdate
        COMMAND ${ZELMORA_LUPDATE} -locations none -I ${PROJECT_SOURCE_DIR} ${sources} -ts ${ts}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        COMMENT "Bringing ${ts} up to date with the code's texts")
    if(ZELMORA_BUILD_TESTS)
        list(JOIN sources " " joined)
        add_test(NAME ${name}_translated
            COMMAND ${CMAKE_COMMAND} -DMODE=check -DLUPDATE=${ZELMORA_LUPDATE} -DTS=${ts} -DROOT=${PROJECT_SOURCE_DIR}
                    "-DSOURCES=${joined}" -DWORK=${CMAKE_CURRENT_BINARY_DIR}/i18n/check
                    -P ${PROJECT_SOURCE_DIR}/cmake/translations.cmake)
    endif()
endfunction()
