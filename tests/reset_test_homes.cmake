# Makes an empty home folder for every test before a run (see tests/CMakeLists.txt).
file(REMOVE_RECURSE "${ROOT}")
foreach(name IN LISTS NAMES)
  file(MAKE_DIRECTORY "${ROOT}/${name}/config" "${ROOT}/${name}/data" "${ROOT}/${name}/cache")
endforeach()
