# The installed manual pages: vorelda-cli's lists every option its --help
# shows, with the hand-written sections; vorelda's (with GUI) names the
# version.
function(read_page name out)
  execute_process(COMMAND gzip -dc ${STAGE}/share/man/man1/${name}.1.gz
                  RESULT_VARIABLE status OUTPUT_VARIABLE page)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot read ${name}.1.gz")
  endif()
  set(${out} "${page}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${STAGE}/bin/vorelda-cli --help
                RESULT_VARIABLE status OUTPUT_VARIABLE help)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vorelda-cli --help exited with ${status}")
endif()
string(REGEX MATCHALL "(^|\n) +(-[a-zA-Z], )?--[a-z][a-z-]*" options "${help}")
list(LENGTH options count)
if(count LESS 3)
  message(FATAL_ERROR "no options found in --help:\n${help}")
endif()

read_page(vorelda-cli page)
foreach(option IN LISTS options)
  string(REGEX REPLACE ".*--" "" option "${option}")
  # roff writes a hyphen in an option as \-
  string(REPLACE "-" "\\-" escaped "${option}")
  string(PREPEND escaped "\\-\\-")
  string(FIND "${page}" "${escaped}" at)
  if(at LESS 0)
    message(FATAL_ERROR "vorelda-cli.1 does not list --${option}")
  endif()
endforeach()
foreach(section "NAME" "SYNOPSIS" "OPTIONS" "RESULT FILE" "ENVIRONMENT" "EXIT STATUS" "SEE ALSO")
  if(NOT page MATCHES "\n\\.SH \"?${section}\"?\n")
    message(FATAL_ERROR "vorelda-cli.1 has no section ${section}")
  endif()
endforeach()

if(NOT GUI)
  return()
endif()
read_page(vorelda page)
execute_process(COMMAND ${STAGE}/bin/vorelda-cli --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^vorelda-cli " "" version "${version}")
if(NOT page MATCHES "^\\.TH VORELDA 1 \"[A-Z][a-z]+ [0-9][0-9][0-9][0-9]\" \"Vorelda ${version}\"")
  message(FATAL_ERROR "vorelda.1 does not carry version ${version}:\n${page}")
endif()
