# The Debian package of the program, the tools, the sample data set, the
# README and the manual pages: everything the install rules install, under
# /usr. Made from the release build (it holds no test or test hook):
#
#   cmake --preset release && cmake --build --preset release
#   cd build/release && cpack -G DEB
#
# writes zolma_<version>_<arch>.deb into the build folder. The shared
# libraries the programs link (ncurses, cairo, fontconfig, CUPS, the C++
# runtime) are found by dpkg-shlibdeps (package dpkg-dev); the printouts
# ask for "Courier New", which fontconfig gives as Liberation Mono from
# fonts-liberation2, so that package is a dependency of its own.
#
# The maintainer, in the form "Name <address>", is set in one place, the
# cache variable ZOLMA_MAINTAINER, when the release build is configured:
#
#   cmake --preset release -DZOLMA_MAINTAINER="Erika Muster <erika@example.de>"
#
# It names the package's maintainer, the copyright file's contact and the
# changelog's signature. The package carries, beside the README, the
# copyright file (/usr/share/doc/zolma/copyright, Debian's machine-readable
# format; the project has no licence file, so it says that no licence has
# been granted) and the changelog (changelog.gz), both from packaging/.

set(ZOLMA_MAINTAINER "zolma maintainers <zolma@example.org>" CACHE STRING
    "The package's maintainer: \"Name <address>\"")
if(NOT ZOLMA_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "ZOLMA_MAINTAINER must read \"Name <user@host.domain>\", not \"${ZOLMA_MAINTAINER}\"")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
find_program(ZOLMA_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${ZOLMA_GZIP} -9n -c ${PROJECT_BINARY_DIR}/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(zolma_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolma)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZOLMA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZOLMA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "railway tariff distances in the terminal")
# The long description; the package's one-line summary goes before it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "zolma computes railway tariff distances on a domestic network: for an
origin and a destination station, routed through up to two via stations,
it shows the tariff kilometres and the route text, prints them as PDF or
through CUPS, and lists every station within 50 km of an origin. Its
dialogs and messages are in German.
.
The network compiler zolmanet turns a network description into the
program's data files; netgen writes a synthetic network. A demonstration
network and its description are installed in /usr/share/zolma/beispiel.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
# Only the binary package; the sources are the repository.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
