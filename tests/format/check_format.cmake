# Fails when a C++ file of the tree differs from what clang-format makes of it (.clang-format at the root).
#   cmake -DROOT=<source root> -DCLANG_FORMAT=<clang-format> -P check_format.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false
     "${ROOT}/src/*.cpp" "${ROOT}/src/*.h" "${ROOT}/tests/*.cpp" "${ROOT}/tests/*.h"
     "${ROOT}/bench/*.cpp" "${ROOT}/bench/*.h")
# The include check's sample tree keeps its includes in the order its test expects.
list(FILTER files EXCLUDE REGEX "/tests/layering/fixture/")
list(SORT files)
list(LENGTH files count)
set(unformatted "")
# In runs of 40 files, so that a command line stays short on Windows too.
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(first RANGE 0 ${last} 40)
    list(SUBLIST files ${first} 40 run)
    execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${run}
                    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
    if(NOT result EQUAL 0)
      string(APPEND unformatted "${errors}")
    endif()
  endforeach()
endif()
if(unformatted)
  message(FATAL_ERROR "${unformatted}\nFormat these files with: clang-format -i <file>")
endif()
message(STATUS "${count} files are formatted")
