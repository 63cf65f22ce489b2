# `cmake --install` and the Debian packages (`cpack -G DEB`): Velmar with its command line and
# simulated radio, and the disc menu launcher with its checker and example disc. Each program
# goes into its own package (install component).
include(GNUInstallDirs)

foreach(program velmar velmar-cli velmar-sim)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT velmar)
    endif()
endforeach()
foreach(program LumoraMenuLauncher lumora-check)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT launcher)
    endif()
endforeach()

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${packaging}/org.tervane.velmar.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT velmar)
install(FILES ${packaging}/org.tervane.velmar.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT velmar)
install(FILES ${PROJECT_SOURCE_DIR}/velmar/ui/icons/velmar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME org.tervane.velmar.svg COMPONENT velmar)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${packaging}/icons/${size}x${size}/org.tervane.velmar.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT velmar)
endforeach()

if(EXISTS ${PROJECT_SOURCE_DIR}/launcher/example-disc)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/launcher/example-disc/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lumora/example-disc COMPONENT launcher
            USE_SOURCE_PERMISSIONS)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/scripts/make-disc.sh)
    install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/make-disc.sh
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lumora COMPONENT launcher)
endif()

# Manual pages are written in roff by hand and installed compressed, as Debian expects.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_pages)
foreach(page velmar velmar-cli velmar-sim lumora-check LumoraMenuLauncher)
    set(source ${packaging}/man/${page}.1)
    set(compressed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${compressed}
        DEPENDS ${source} VERBATIM)
    list(APPEND man_pages ${compressed})
    if(page MATCHES "^velmar")
        set(component velmar)
    else()
        set(component launcher)
    endif()
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})

# Each page names every command and option its program's --help lists; the failure says which
# are missing.
if(NOT VELMAR_FUZZ AND EXISTS /usr/bin/python3)
    foreach(program velmar-cli velmar-sim lumora-check)
        if(TARGET ${program})
            add_test(NAME man_page_${program}
                COMMAND /usr/bin/python3 ${packaging}/man/check_page.py
                        ${packaging}/man/${program}.1 $<TARGET_FILE:${program}>)
        endif()
    endforeach()
endif()

# Debian's documentation of each package: copyright and changelog.
foreach(component velmar launcher)
    if(component STREQUAL "velmar")
        set(package velmar)
    else()
        set(package lumora-menu-launcher)
    endif()
    set(doc ${CMAKE_INSTALL_DATADIR}/doc/${package})
    install(FILES ${packaging}/debian/copyright DESTINATION ${doc} COMPONENT ${component})
    set(changelog ${CMAKE_BINARY_DIR}/debian/${package}/changelog.gz)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/debian/${package})
    configure_file(${packaging}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/${package}/changelog
                   @ONLY)
    execute_process(COMMAND ${GZIP_PROGRAM} -9nf ${CMAKE_BINARY_DIR}/debian/${package}/changelog)
    install(FILES ${changelog} DESTINATION ${doc} COMPONENT ${component})
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
