# Fails when a C++ file of the tree differs from what clang-format makes of it (.clang-format at the root).
#   cmake -DROOT=<source root> -DCLANG_FORMAT=<clang-format> -P check_format.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false
     "${ROOT}/src/*.cpp" "${ROOT}/src/*.h" "${ROOT}/tests/*.cpp" "${ROOT}/tests/*.h"
     "${ROOT}/bench/*.cpp" "${ROOT}/bench/*.h")
# The include check's sample tree keeps its includes in the order its test expects.
list(FILTER files EXCLUDE REGEX "/tests/layering/fixture/")
list(SORT files)
set(unformatted "")
# In runs of files, so that a command line stays short on Windows too.
set(run "")
set(count 0)
foreach(file IN LISTS files)
  list(APPEND run "${file}")
  math(EXPR count "${count} + 1")
  list(LENGTH run length)
  if(length EQUAL 40)
    execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${run}
                    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
    if(NOT result EQUAL 0)
      string(APPEND unformatted "${errors}")
    endif()
    set(run "")
  endif()
endforeach()
if(run)
  execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${run}
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    string(APPEND unformatted "${errors}")
  endif()
endif()
if(unformatted)
  message(FATAL_ERROR "${unformatted}\nFormat these files with: clang-format -i <file>")
endif()
message(STATUS "${count} files are formatted")
