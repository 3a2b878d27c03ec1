# Run by the install_and_start test with BUILD, CONFIG, PREFIX, PROGRAM and PLUGIN (the last two relative
# to the prefix).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" --config "${CONFIG}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}\n${errors}")
endif()
# The deploy script was made and ran; off Windows it only says that the system's Qt is used.
if(NOT CMAKE_HOST_WIN32 AND NOT output MATCHES "vorda: the system's Qt libraries and plugins are used")
  message(FATAL_ERROR "the deploy script did not run:\n${output}")
endif()
foreach(file IN ITEMS "${PROGRAM}" "${PLUGIN}")
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "the installation has no ${file}:\n${output}")
  endif()
endforeach()

# The installed copy, not the one in the build tree: it must find everything from where it was put.
execute_process(COMMAND "${PREFIX}/${PROGRAM}" --first-frame-probe
                WORKING_DIRECTORY "${PREFIX}"
                TIMEOUT 120
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output MATCHES "first-frame")
  message(FATAL_ERROR "the installed program did not draw its first window (${status}):\n${output}\n${errors}")
endif()
message(STATUS "installed into ${PREFIX} and started: ${output}")
