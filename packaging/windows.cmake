# The Windows program as the zip and the installer ship it: both programs, the help document
# that orvalen.exe opens from its own folder, 说明.txt and the licence, side by side in one
# folder. The two texts get Windows line ends, and 说明.txt keeps its byte order mark, so
# that Notepad shows them right.
install(TARGETS orvalen_exe orvalen-cli RUNTIME DESTINATION .)
install(FILES ${ORVALEN_WIN_BIN_DIR}/readme.rtf DESTINATION .)

set(texts ${CMAKE_CURRENT_BINARY_DIR}/windows)
configure_file(windows/readme-zh_CN.txt.in ${texts}/说明.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${texts}/说明.txt ${texts}/LICENSE.txt DESTINATION .)

# What packaging/windows/orvalen.nsi needs to know of this build.
get_target_property(ORVALEN_APP_DIR orvalen_exe SOURCE_DIR)
configure_file(windows/setup-config.nsh.in ${texts}/setup-config.nsh @ONLY)
