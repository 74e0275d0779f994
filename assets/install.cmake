# Desktop integration for the programs this build makes: desktop entries and icons, the
# file types of recipe and backup files, and the software-centre listing. Included from the
# top level after the programs' folders, so it knows which programs exist.
# The picture sizes installed, and "scalable" for the SVG drawing.
set(ZELMORA_ICON_SIZES 16 32 48 64 128 256 scalable)

function(zelmora_install_icon icon size context name)
    if(size STREQUAL "scalable")
        set(dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/${context})
        set(from ${icon}.svg)
        set(to ${name}.svg)
    else()
        set(dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/${context})
        set(from ${icon}-${size}.png)
        set(to ${name}.png)
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/${from} DESTINATION ${dir} RENAME ${to})
    zelmora_expect_installed(${dir}/${to})
endfunction()

function(zelmora_install_desktop_entry program entry icon)
    if(NOT TARGET ${program})
        return()
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/${entry}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    zelmora_expect_installed(${CMAKE_INSTALL_DATADIR}/applications/${entry}.desktop)
    foreach(size IN LISTS ZELMORA_ICON_SIZES)
        zelmora_install_icon(${icon} ${size} apps ${entry})
    endforeach()
endfunction()

zelmora_install_desktop_entry(zelmora zelmora zelmora)
zelmora_install_desktop_entry(backup zelmora-backup backup)

# Recipe and backup files: their types, with the editor's and the backup tool's pictures.
install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/zelmora-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME zelmora.xml)
zelmora_expect_installed(${CMAKE_INSTALL_DATADIR}/mime/packages/zelmora.xml)
foreach(size IN LISTS ZELMORA_ICON_SIZES)
    zelmora_install_icon(zelmora ${size} mimetypes application-x-zelmora-recipe)
    zelmora_install_icon(backup ${size} mimetypes application-x-zelmora-backup)
endforeach()

# The home page and the screenshot only when the project names a site.
set(ZELMORA_METAINFO_HOMEPAGE "")
set(ZELMORA_METAINFO_SCREENSHOTS "")
if(ZELMORA_WEBSITE)
    set(ZELMORA_METAINFO_HOMEPAGE "  <url type=\"homepage\">${ZELMORA_WEBSITE}</url>\n")
    string(CONCAT ZELMORA_METAINFO_SCREENSHOTS
        "  <screenshots>\n"
        "    <screenshot type=\"default\">\n"
        "      <caption>The main window with a recipe</caption>\n"
        "      <caption xml:lang=\"ja\">レシピを表示したメイン画面</caption>\n"
        "      <image>${ZELMORA_WEBSITE}/screenshot-main.png</image>\n"
        "    </screenshot>\n"
        "  </screenshots>\n"
    )
endif()
set(ZELMORA_METAINFO ${CMAKE_BINARY_DIR}/assets/${ZELMORA_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/assets/desktop/zelmora.metainfo.xml.in ${ZELMORA_METAINFO} @ONLY)
install(FILES ${ZELMORA_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
zelmora_expect_installed(${CMAKE_INSTALL_DATADIR}/metainfo/${ZELMORA_APPSTREAM_ID}.metainfo.xml)

# A direct install refreshes the desktop's caches so double-clicking a file opens it at once.
# A staged install (DESTDIR, as when packaging) leaves that to the package manager's triggers.
install(CODE "set(ZELMORA_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
    if(NOT "$ENV{DESTDIR}")
        find_program(ZELMORA_UPDATE_MIME update-mime-database)
        find_program(ZELMORA_UPDATE_DESKTOP update-desktop-database)
        if(ZELMORA_UPDATE_MIME)
            execute_process(COMMAND ${ZELMORA_UPDATE_MIME} "${CMAKE_INSTALL_PREFIX}/${ZELMORA_DATADIR}/mime")
        endif()
        if(ZELMORA_UPDATE_DESKTOP)
            execute_process(COMMAND ${ZELMORA_UPDATE_DESKTOP} "${CMAKE_INSTALL_PREFIX}/${ZELMORA_DATADIR}/applications")
        endif()
    endif()
]])
