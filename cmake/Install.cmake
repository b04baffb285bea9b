# What `cmake --install` puts under the prefix: the shared library with its version links, the one
# public header, a pkg-config file and a CMake package. Nothing else is installed (not the static
# core, the tests, the benchmarks or the example host).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS korvane LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/korvane.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(KORVANE_LIBRARY_FILE_NAME
    ${CMAKE_SHARED_LIBRARY_PREFIX}korvane${CMAKE_SHARED_LIBRARY_SUFFIX}.${PROJECT_VERSION})
set(KORVANE_LIBRARY_SONAME
    ${CMAKE_SHARED_LIBRARY_PREFIX}korvane${CMAKE_SHARED_LIBRARY_SUFFIX}.${PROJECT_VERSION_MAJOR})

# The prefix is chosen when installing (`cmake --install build --prefix DIR`), after these files are
# written, so both find it from their own place: pkg-config through ${pcfiledir}, the CMake package
# through the relative path that configure_package_config_file computes.
set(KORVANE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH KORVANE_PC_PREFIX "/prefix/${KORVANE_PKGCONFIG_DIR}" "/prefix")
string(REGEX REPLACE "/$" "" KORVANE_PC_PREFIX "\${pcfiledir}/${KORVANE_PC_PREFIX}")
foreach(kind INCLUDEDIR LIBDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(KORVANE_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(KORVANE_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/korvane.pc.in ${PROJECT_BINARY_DIR}/korvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvane.pc DESTINATION ${KORVANE_PKGCONFIG_DIR})

set(KORVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/korvane)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/korvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/korvaneConfig.cmake
  INSTALL_DESTINATION ${KORVANE_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR)
# A later major release changes the interface incompatibly; its SONAME differs, so both can be
# installed side by side and a host asking for one major never gets the other.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/korvaneConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/korvaneConfig.cmake ${PROJECT_BINARY_DIR}/korvaneConfigVersion.cmake
  DESTINATION ${KORVANE_CMAKE_DIR})
