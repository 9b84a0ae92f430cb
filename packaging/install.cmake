# Installation and the Debian package. The shell finds its service beside its real
# executable (symlinks resolved), so the program lives in lib/lumora-gantt with the
# service in its sidecar/ folder, and bin/lumora-gantt is a symlink to it.

include(GNUInstallDirs)

set(LUMORA_APP_DIR "${CMAKE_INSTALL_LIBDIR}/lumora-gantt")
if(CMAKE_INSTALL_LIBDIR MATCHES "/")
  # A multiarch libdir (lib/x86_64-linux-gnu) would hide the program; keep it plain.
  set(LUMORA_APP_DIR "lib/lumora-gantt")
endif()

install(TARGETS lumora-gantt RUNTIME DESTINATION "${LUMORA_APP_DIR}" COMPONENT app)
install(TARGETS gantt-sidecar RUNTIME DESTINATION "${LUMORA_APP_DIR}/sidecar" COMPONENT app)

file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/packaging")
file(CREATE_LINK "../${LUMORA_APP_DIR}/lumora-gantt"
     "${CMAKE_CURRENT_BINARY_DIR}/packaging/lumora-gantt" SYMBOLIC)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/packaging/lumora-gantt"
        DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT app)

set(lumora_icons "${CMAKE_CURRENT_SOURCE_DIR}/shell/icons")
foreach(icon IN ITEMS "32x32|32x32" "128x128|128x128" "128x128@2x|256x256")
  string(REPLACE "|" ";" parts "${icon}")
  list(GET parts 0 source)
  list(GET parts 1 size)
  install(FILES "${lumora_icons}/${source}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps"
          RENAME lumora-gantt.png COMPONENT app)
endforeach()
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/packaging/lumora-gantt.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT app)

# --- Debian package ------------------------------------------------------------------
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "lumora-gantt")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Lumora")
set(CPACK_PACKAGE_CONTACT "Lumora <support@lumora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "澜序甘特图 - desktop Gantt-chart project management")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop project-management tool built around a Gantt chart: tasks with links,\n\
drag-and-drop rescheduling, critical path, baselines, resources, and Excel, PNG,\n\
PDF and JSON backup output. Data stays on this computer.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The page's fonts, which its font list names: without a CJK font every label would be
# boxes, and every button label starts with an emoji, boxes too without an emoji font.
# Printouts set their Chinese text in Droid Sans Fallback: a TrueType font, whose
# characters a PDF maps back to themselves (an OpenType CJK font's come back as
# look-alike radicals in WebKit's PDFs).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei, fonts-noto-color-emoji, fonts-droid-fallback")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
