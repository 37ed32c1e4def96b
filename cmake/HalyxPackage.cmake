# The Debian package, made from the package build by CPack (tools/dev.sh package): `halyx`, the
# program with its private socket library, ring-back sound, desktop file, icons, AppStream
# description, manual page, copyright and changelog. The socket library serves the console alone,
# so it is no library package of its own: no other package can link it, and nothing needs its
# headers. The executable and the library are stripped; the package's library dependencies are
# read off the binaries by dpkg-shlibdeps, and what the program loads or shows without linking it
# is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halyx)
set(CPACK_PACKAGE_VENDOR "Quorvel Technologies")
set(CPACK_PACKAGE_CONTACT "Quorvel Technologies <halyx@quorvel.invalid>" CACHE STRING
    "The maintainer the Debian package names")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

# The program and its library make one package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL console qvsock)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_NAME halyx)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's own socket library is found in the build tree, not among the system's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/socket)
# Loaded or shown without being linked: the icon font the pictures are drawn with, the fonts
# that stand in for Arial and Tahoma, and Qt's own translations (its file dialog and a text
# field's menu in the console's French or Spanish).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-material-design-icons-iconfont, fonts-liberation2, fonts-dejavu-core, \
qt6-translations-l10n")
# Qt's Wayland platform plugin lets the console run as a Wayland client; without it Qt runs it
# through XWayland. The desktop keyring keeps the profile's key where there is one; without it a
# key file does.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, gnome-keyring | kwalletmanager")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Operator console for the telephone exchange")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Halyx Console signs in to the telephone exchange as one extension and lets the\n\
operator place, answer, hold, park, pick up, intercept, transfer and end calls,\n\
watch chosen extensions as cards, exchange instant messages, handle voice mail\n\
and keep the history of calls and messages.")

include(CPack)
