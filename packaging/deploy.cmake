# What `cmake --install` puts beside the program, included from src/CMakeLists.txt.
# On Windows, Qt's deploy tool copies the Qt libraries and plugins that vorda.exe and the camera plugin
# need: Qt Multimedia and its backends are linked only by the camera plugin, so the tool is given the
# plugin too, or it would leave them out. The other libraries (QtKeychain, QCoro, SQLite) and the compiler's
# runtime are copied from where the build found them. On Linux the system's Qt is used.

# The same script is made on every system, so that its making is checked on Linux too; it deploys on Windows.
set(vorda_deploy_script "${CMAKE_CURRENT_BINARY_DIR}/deploy_vorda-$<CONFIG>.cmake")
file(GENERATE OUTPUT "${vorda_deploy_script}" CONTENT "
set(QT_DEPLOY_BIN_DIR \"${VORDA_INSTALL_BINDIR}\")
set(QT_DEPLOY_PLUGINS_DIR \"${VORDA_INSTALL_PLUGINDIR}\")
include(\"${QT_DEPLOY_SUPPORT}\")
if(NOT CMAKE_HOST_WIN32)
  message(STATUS \"vorda: the system's Qt libraries and plugins are used; nothing to deploy\")
  return()
endif()
qt6_deploy_runtime_dependencies(
  EXECUTABLE \"\${QT_DEPLOY_BIN_DIR}/$<TARGET_FILE_NAME:vorda>\"
  ADDITIONAL_MODULES \"\${QT_DEPLOY_PLUGINS_DIR}/$<TARGET_FILE_NAME:vorda_camera>\"
  GENERATE_QT_CONF)
# Without these the program starts but cannot draw (platforms), reach the backend over TLS (tls), tell
# online from offline (networkinformation), read WebP or draw its SVG icons (imageformats, iconengines)
# or open a camera (multimedia): a deployment that lacks one is refused here, not found by a user.
foreach(kind platforms tls networkinformation imageformats iconengines multimedia)
  if(NOT IS_DIRECTORY \"\${QT_DEPLOY_PREFIX}/\${QT_DEPLOY_PLUGINS_DIR}/\${kind}\")
    message(FATAL_ERROR \"vorda: the deployment has no Qt \${kind} plugins\")
  endif()
endforeach()
")
install(SCRIPT "${vorda_deploy_script}")

if(WIN32)
  # The folders where the build found its libraries' DLLs: vcpkg's bin or the Qt installer's.
  set(vorda_dll_dirs)
  foreach(lib Qt6::Core Qt6Keychain::Qt6Keychain SQLite::SQLite3)
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND vorda_dll_dirs "$<TARGET_FILE_DIR:${lib}>")
    endif()
  endforeach()
  foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
    list(APPEND vorda_dll_dirs "${prefix}/bin")
  endforeach()
  install(RUNTIME_DEPENDENCY_SET vorda_runtime
    # Windows' own libraries stay Windows'; Qt's come from its deploy tool above.
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" "^[Qq]t6"
    POST_EXCLUDE_REGEXES "[/\\\\][Ss]ystem32[/\\\\]" "[/\\\\][Ww]indows[/\\\\]"
    DIRECTORIES ${vorda_dll_dirs}
    RUNTIME DESTINATION "${VORDA_INSTALL_BINDIR}")
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION "${VORDA_INSTALL_BINDIR}")
  include(InstallRequiredSystemLibraries)
endif()
