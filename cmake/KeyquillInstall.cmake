# `cmake --install` puts the program, its desktop entry and its icons under the prefix, and nothing else.
include(GNUInstallDirs)

install(TARGETS keyquill RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${CMAKE_SOURCE_DIR}/resources/${KEYQUILL_APP_ID}.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY "${KEYQUILL_ICON_FOLDER}/hicolor" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The entry names the installed program by its full path, and the prefix is known only when installing
# (`cmake --install --prefix` may change it), so the entry is written then.
install(CODE "
    set(program \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/keyquill\")
    set(template \"${CMAKE_SOURCE_DIR}/resources/${KEYQUILL_APP_ID}.desktop.in\")
    set(entry \"${CMAKE_BINARY_DIR}/install/${KEYQUILL_APP_ID}.desktop\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/KeyquillDesktopEntry.cmake\")
    file(INSTALL \"\${entry}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")
