# Whether every C++ file of the tree is formatted as .clang-format says:
# -DCLANG_FORMAT=... -DSOURCE=...
set(folders app bench calc cli line linalg platform plot report run tests ui)
set(files "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found ${SOURCE}/${folder}/*.cpp ${SOURCE}/${folder}/*.h)
  list(APPEND files ${found})
endforeach()
list(FILTER files EXCLUDE REGEX "/tests/fuzz/corpus/|/tests/fuzz/regressions/")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${files}
                RESULT_VARIABLE code ERROR_VARIABLE complaints)
if(code)
  message(FATAL_ERROR "Files not formatted as .clang-format says (run ${CLANG_FORMAT} -i on them):\n${complaints}")
endif()
