# Desktop entries and icons for the programs this build makes. Included from the top
# level after the programs' folders, so it knows which programs exist.
function(zelmora_install_desktop_entry program entry icon)
    if(NOT TARGET ${program})
        return()
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/${entry}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    zelmora_expect_installed(${CMAKE_INSTALL_BINDIR}/${program}
                             ${CMAKE_INSTALL_DATADIR}/applications/${entry}.desktop)
    foreach(size 16 32 48 64)
        set(dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
        install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/${icon}-${size}.png DESTINATION ${dir} RENAME ${entry}.png)
        zelmora_expect_installed(${dir}/${entry}.png)
    endforeach()
endfunction()

zelmora_install_desktop_entry(zelmora zelmora zelmora)
zelmora_install_desktop_entry(backup zelmora-backup backup)
