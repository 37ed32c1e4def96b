# The Debian packages, made from a build tree by CPack (tools/dev.sh package):
#   halyx          the program, its ring-back sound, desktop file, icons and AppStream description
#   libqvsock1     the socket library the program runs with
#   libqvsock-dev  the socket library's headers, pkg-config file and link name
# Executables and libraries are stripped; the packages' library dependencies are read off the
# binaries by dpkg-shlibdeps, and what the program loads or shows without linking it is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halyx)
set(CPACK_PACKAGE_VENDOR "Quorvel Technologies")
set(CPACK_PACKAGE_CONTACT "Quorvel Technologies <halyx@quorvel.invalid>" CACHE STRING
    "The maintainer the Debian packages name")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL console qvsock qvsock-dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's own socket library is found in the build tree, not among the system's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/socket)

set(CPACK_DEBIAN_CONSOLE_PACKAGE_NAME halyx)
set(CPACK_DEBIAN_CONSOLE_PACKAGE_SECTION comm)
# Loaded or shown without being linked: Qt's Wayland platform plugin, the icon font the pictures
# are drawn with, the fonts that stand in for Arial and Tahoma, and the library at this version.
set(CPACK_DEBIAN_CONSOLE_PACKAGE_DEPENDS
    "libqvsock1 (= ${PROJECT_VERSION}), qt6-wayland, fonts-material-design-icons-iconfont, fonts-liberation2, fonts-dejavu-core")
# The desktop keyring keeps the profile's key where there is one; without it a key file does.
set(CPACK_DEBIAN_CONSOLE_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager")
set(CPACK_COMPONENT_CONSOLE_DESCRIPTION
    "Operator console for the telephone exchange\n\
Halyx Console signs in to the telephone exchange as one extension and lets the\n\
operator place, answer, hold, park, pick up, intercept, transfer and end calls,\n\
watch chosen extensions as cards, exchange instant messages, handle voice mail\n\
and keep the history of calls and messages.")

set(CPACK_DEBIAN_QVSOCK_PACKAGE_NAME libqvsock1)
set(CPACK_DEBIAN_QVSOCK_PACKAGE_SECTION libs)
# A shlibs file and the loader cache's trigger, as a library package has them.
set(CPACK_DEBIAN_QVSOCK_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_COMPONENT_QVSOCK_DESCRIPTION
    "Halyx socket library\n\
Sockets, addresses, name resolution, HTTP reading, interfaces and routes, as\n\
Halyx Console uses them.")
set(CPACK_DEBIAN_QVSOCK-DEV_PACKAGE_NAME libqvsock-dev)
set(CPACK_DEBIAN_QVSOCK-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_QVSOCK-DEV_PACKAGE_DEPENDS "libqvsock1 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_QVSOCK-DEV_DESCRIPTION
    "Halyx socket library: development files\n\
The headers, the pkg-config file and the link name of the Halyx socket library.")

include(CPack)
