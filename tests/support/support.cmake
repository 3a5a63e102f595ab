# bigfp_test_support: the shared support of tests/, fuzz/ and bench/ (the GMP
# and MPFR bridge, the exact model of the kernels, the normal-form check, the
# text helpers, the random source and the scale of random work). Headers
# only, so each user compiles them with its own flags, the fuzz targets'
# sanitizers included. Each of those directories includes this file; it runs
# once. The target exists when GMP (with gmpxx) is found; BIGFP_HAVE_MPFR
# tells whether MPFR is, and is then also a compile definition of the target.
include_guard(GLOBAL)

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BIGFP_SUPPORT_GMP QUIET IMPORTED_TARGET gmp gmpxx)
  pkg_check_modules(BIGFP_SUPPORT_MPFR QUIET IMPORTED_TARGET mpfr)
endif()
set(BIGFP_HAVE_MPFR OFF CACHE INTERNAL "MPFR found for the test support")
if(BIGFP_SUPPORT_GMP_FOUND)
  add_library(bigfp_test_support INTERFACE)
  target_include_directories(bigfp_test_support INTERFACE "${CMAKE_CURRENT_LIST_DIR}/..")
  target_link_libraries(bigfp_test_support INTERFACE BigFP::bigfp PkgConfig::BIGFP_SUPPORT_GMP)
  if(BIGFP_SUPPORT_MPFR_FOUND)
    target_link_libraries(bigfp_test_support INTERFACE PkgConfig::BIGFP_SUPPORT_MPFR)
    target_compile_definitions(bigfp_test_support INTERFACE BIGFP_HAVE_MPFR)
    set(BIGFP_HAVE_MPFR ON CACHE INTERNAL "MPFR found for the test support")
  endif()
endif()
