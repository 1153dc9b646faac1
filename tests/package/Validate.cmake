# Runs a validator on one file or tree and fails on any error, warning or
# hint it prints, not only on its exit status.
if(NOT TOOL)
  message(FATAL_ERROR "validator not found (install desktop-file-utils and appstream)")
endif()
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR "not installed: ${FILE}")
endif()
execute_process(COMMAND ${TOOL} ${ARGUMENTS} ${FILE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed (${status}) on ${FILE}")
endif()
# appstreamcli marks its findings "E:", "W:", "I:"; desktop-file-validate
# writes "<file>: error: ...", "warning:" or "hint:".
if("\n${out}${err}" MATCHES "\n([EWI]: |[^\n]*: (error|warning|hint): )")
  message(FATAL_ERROR "${TOOL} complains about ${FILE}")
endif()
