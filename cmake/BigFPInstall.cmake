# Installation: headers, the library, the TstFP program, a CMake package
# (BigFPConfig.cmake, its version file and the exported target BigFP::bigfp)
# and a pkg-config file.
#
#   cmake --install <build> --prefix <dir>
#
# installs
#   <dir>/include/bigfp/{Int.h,FP.h}
#   <dir>/include/bigfp/fmt.h                        the integration headers of lib/bigfp
#   <dir>/include/bigfp/{eigen.h,boost.h}
#   <dir>/lib/libbigfp.a (or libbigfp.so.1.0.0 with BUILD_SHARED_LIBS=ON)
#   <dir>/bin/TstFP                                  (when the program is built)
#   <dir>/lib/cmake/BigFP/BigFP{Config,ConfigVersion,Targets}.cmake
#   <dir>/lib/pkgconfig/bigfp.pc
#
# The headers go to their own directory, include/bigfp, so that their short
# names cannot collide with other headers. The exported include directories
# and the pkg-config Cflags are include and include/bigfp, so code writes
# #include <bigfp/FP.h> (or the short "FP.h") whether it builds against the
# source tree or an installed copy. The private headers of lib/detail are not
# installed.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BIGFP_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/BigFP"
    CACHE STRING "Where the CMake package files of BigFP are installed, relative to the prefix")
mark_as_advanced(BIGFP_INSTALL_CMAKEDIR)

# The exported name of the target is BigFP::bigfp, the same as the alias that
# add_subdirectory and FetchContent users see.
set_target_properties(bigfp PROPERTIES EXPORT_NAME bigfp)

install(TARGETS bigfp
  EXPORT BigFPTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT BigFP_Development
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT BigFP_Runtime
          NAMELINK_COMPONENT BigFP_Development
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT BigFP_Runtime
  PUBLIC_HEADER DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/bigfp" COMPONENT BigFP_Development)

install(FILES ${bigfp_integration_headers}
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/bigfp"
  COMPONENT BigFP_Development)

if(TARGET TstFP)
  # With a shared library the installed program finds it beside itself, in
  # ../lib (relative to bin), wherever the prefix is.
  if(BUILD_SHARED_LIBS AND NOT APPLE AND NOT WIN32)
    file(RELATIVE_PATH bigfp_bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
    set_target_properties(TstFP PROPERTIES INSTALL_RPATH "$ORIGIN/${bigfp_bin_to_lib}")
  endif()
  install(TARGETS TstFP RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT BigFP_Runtime)
endif()

install(EXPORT BigFPTargets
  NAMESPACE BigFP::
  FILE BigFPTargets.cmake
  DESTINATION "${BIGFP_INSTALL_CMAKEDIR}"
  COMPONENT BigFP_Development)

configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/BigFPConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/BigFPConfig.cmake"
  INSTALL_DESTINATION "${BIGFP_INSTALL_CMAKEDIR}")
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/BigFPConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}"
  COMPATIBILITY SameMajorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/BigFPConfig.cmake"
  "${PROJECT_BINARY_DIR}/BigFPConfigVersion.cmake"
  DESTINATION "${BIGFP_INSTALL_CMAKEDIR}"
  COMPONENT BigFP_Development)

# pkg-config: absolute directories are used as they are, relative ones below
# ${prefix}, so that the file stays right for the prefix given to cmake --install.
foreach(dir IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(BIGFP_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(BIGFP_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(BIGFP_PC_PREFIX "@BIGFP_PC_PREFIX@")  # kept for the install step below
configure_file("${CMAKE_CURRENT_LIST_DIR}/bigfp.pc.in" "${PROJECT_BINARY_DIR}/bigfp.pc.in.configured" @ONLY)
# The prefix is only known at install time (cmake --install --prefix), so the
# file is finished then.
install(CODE "
  file(READ \"${PROJECT_BINARY_DIR}/bigfp.pc.in.configured\" bigfp_pc)
  string(REPLACE \"@BIGFP_PC_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" bigfp_pc \"\${bigfp_pc}\")
  file(WRITE \"${PROJECT_BINARY_DIR}/bigfp.pc\" \"\${bigfp_pc}\")
" COMPONENT BigFP_Development)
install(FILES "${PROJECT_BINARY_DIR}/bigfp.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
  COMPONENT BigFP_Development)
