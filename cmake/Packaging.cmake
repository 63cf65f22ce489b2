# Debian packages from the install components: `cpack -G DEB` in a release build folder makes
# velmar_<version>_<arch>.deb and lumora-menu-launcher_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME tervane-software)
set(CPACK_PACKAGE_VENDOR "Tervane")
set(CPACK_PACKAGE_CONTACT "Tervane Software Developers <developers@tervane.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL velmar launcher)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_VELMAR_PACKAGE_NAME velmar)
set(CPACK_DEBIAN_VELMAR_PACKAGE_SECTION hamradio)
# The Qt platform plugin for X11 and Wayland is loaded at run time, so shlibdeps cannot see it.
set(CPACK_DEBIAN_VELMAR_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_COMPONENT_VELMAR_DESCRIPTION
    "programming tool for the Tervane T10 handheld UHF radio\n\
Velmar reads and writes the channels and settings of the Tervane T10\n\
radio over its serial cable, edits them in a table and a panel, checks\n\
them, saves and loads image files and prints them. The package also\n\
holds velmar-cli for scripts and velmar-sim, a simulated radio.")

set(CPACK_DEBIAN_LAUNCHER_PACKAGE_NAME lumora-menu-launcher)
set(CPACK_DEBIAN_LAUNCHER_PACKAGE_SECTION misc)
# make-disc.sh gathers the disc's runtime with ldd, strip (binutils) and patchelf.
set(CPACK_DEBIAN_LAUNCHER_PACKAGE_DEPENDS "qt6-qpa-plugins, binutils, patchelf")
set(CPACK_COMPONENT_LAUNCHER_DESCRIPTION
    "autorun menu for CD and DVD discs\n\
LumoraMenuLauncher reads the autorun.inf beside it and shows a window of\n\
numbered buttons that open the disc's documents, folders and web\n\
addresses. lumora-check loads a disc and reports what it found.")

include(CPack)
