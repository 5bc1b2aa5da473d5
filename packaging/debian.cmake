# The command-line converter for Linux: the program, its manual page, and the copyright and
# changelog files that Debian wants in /usr/share/doc/orvalen-cli. CPack's DEB generator
# packs exactly what this installs, under /usr.
include(GNUInstallDirs)
set(ORVALEN_DEB_NAME orvalen-cli)
set(ORVALEN_MAINTAINER "Orvalen authors <orvalen@example.org>" CACHE STRING
    "Maintainer of the .deb: name <address>")
set(docs ${CMAKE_CURRENT_BINARY_DIR}/debian)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ORVALEN_DEB_NAME})

# The changelog's newest entry must be this version, or the package would contradict itself.
file(STRINGS debian/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${ORVALEN_DEB_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog starts with '${newest}': add an entry for "
                      "version ${PROJECT_VERSION} on top")
endif()

# The copyright file in Debian's machine-readable form, with the licence text of LICENSE as
# that form lays it out: each line indented by one space, an empty line written " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " ORVALEN_LICENCE_TEXT " ${licence}")
configure_file(debian/copyright.in ${docs}/copyright @ONLY)

# The manual page and the changelog go in gzipped; gzip -n stores no name or time, so the
# package does not change from one build to the next.
configure_file(orvalen-cli.1.in ${docs}/orvalen-cli.1 @ONLY)
configure_file(debian/changelog ${docs}/changelog COPYONLY)
foreach(name orvalen-cli.1 changelog)
  add_custom_command(OUTPUT ${docs}/${name}.gz
    COMMAND gzip -9 -n -k -f ${name}
    WORKING_DIRECTORY ${docs}
    DEPENDS ${docs}/${name}
    VERBATIM)
endforeach()
add_custom_target(orvalen_cli_docs ALL DEPENDS ${docs}/orvalen-cli.1.gz ${docs}/changelog.gz)

install(TARGETS orvalen-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${docs}/orvalen-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${docs}/copyright ${docs}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORVALEN_DEB_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Orvalen authors")
set(CPACK_PACKAGE_CONTACT "${ORVALEN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # orvalen-cli_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: what dpkg-shlibdeps finds, nothing more (libc6, zlib1g, libjpeg62-turbo for
# JPEG pictures, libgif7 for GIF pictures)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert pictures to Windows icons and take icons apart")
# The synopsis comes from the summary; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "orvalen-cli turns pictures (BMP, PNG, JPEG, GIF and the images of icons and
cursors) into Windows icons (.ico): classic icons of 16, 32 or 48 pixels and 4 to
24 bits, or modern icons of up to 256 pixels with alpha, one depth or several.
It also lists icons and takes them apart into PNG files. It is the command-line
side of Orvalen, a Windows program, and writes the same icons.")
include(CPack)
