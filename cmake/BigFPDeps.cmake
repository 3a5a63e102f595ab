# What the build takes from outside, found once here for every directory, and
# the sanitizer flags. The library itself needs nothing; the rest is looked up
# only for the parts that are built:
#
#   dependency        Debian package     needed by
#   GoogleTest        libgtest-dev       tests/ (required)
#   fmt               libfmt-dev         tests/: <bigfp/fmt.h> (required)
#   Eigen 3.4         libeigen3-dev      tests/: <bigfp/eigen.h> (where found; found there)
#   Boost.Math        libboost-math-dev  tests/: <bigfp/boost.h> (where found; found there)
#   pkg-config        pkg-config         finding GMP and MPFR; the pkg-config consumer test
#   GMP and gmpxx     libgmp-dev         tests/ and fuzz/ (required), bench/accuracy (where
#                                        found): the integer oracle, the bridge of tests/support
#   MPFR              libmpfr-dev        fuzz/ (required), tests/ and bench/accuracy (where found)
#   Google Benchmark  libbenchmark-dev   bench/bigfp_bench (where found)
#   gnuplot           gnuplot-nox        bench/: the accuracy plot (where found)
#   clang, libFuzzer  clang, libclang-rt-N-dev of the same N   BIGFP_FUZZ
#
# Defines
#   BIGFP_SANITIZER_COMPILE_FLAGS, BIGFP_SANITIZER_LINK_FLAGS
#       AddressSanitizer and UndefinedBehaviorSanitizer, every finding fatal
#   bigfp_oracles
#       an interface target with GMP and, where found, MPFR (then also the
#       definition BIGFP_HAVE_MPFR), for tests/support, which the tests, fuzz
#       targets and benchmarks use
#   GMP_FOUND, MPFR_FOUND, benchmark_FOUND, GNUPLOT_EXECUTABLE, PKG_CONFIG_EXECUTABLE
#
# The run preset (CMakePresets.json) builds the library and TstFP only, with
# BIGFP_BUILD_TESTS and BIGFP_BUILD_BENCH off: it looks for none of these.

set(BIGFP_SANITIZER_COMPILE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
set(BIGFP_SANITIZER_LINK_FLAGS -fsanitize=address,undefined)

if(BIGFP_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "BIGFP_FUZZ needs clang++ with libFuzzer (Debian: clang and the libclang-rt-N-dev of its version N)")
endif()

if(BIGFP_BUILD_TESTS)
  find_package(GTest REQUIRED)
  find_package(fmt REQUIRED)
endif()

if(BIGFP_BUILD_BENCH)
  find_package(benchmark QUIET)
  find_program(GNUPLOT_EXECUTABLE gnuplot)
endif()

if(BIGFP_BUILD_TESTS OR BIGFP_FUZZ)
  set(bigfp_gmp_need REQUIRED)
else()
  set(bigfp_gmp_need QUIET)
endif()
if(BIGFP_FUZZ)
  set(bigfp_mpfr_need REQUIRED)
else()
  set(bigfp_mpfr_need QUIET)
endif()

if(BIGFP_BUILD_TESTS OR BIGFP_BUILD_BENCH OR BIGFP_FUZZ)
  find_package(PkgConfig ${bigfp_gmp_need})
  if(PkgConfig_FOUND)
    pkg_check_modules(GMP ${bigfp_gmp_need} IMPORTED_TARGET gmp gmpxx)
    pkg_check_modules(MPFR ${bigfp_mpfr_need} IMPORTED_TARGET mpfr)
  endif()

  add_library(bigfp_oracles INTERFACE)
  if(GMP_FOUND)
    target_link_libraries(bigfp_oracles INTERFACE PkgConfig::GMP)
  endif()
  if(MPFR_FOUND)
    target_link_libraries(bigfp_oracles INTERFACE PkgConfig::MPFR)
    target_compile_definitions(bigfp_oracles INTERFACE BIGFP_HAVE_MPFR)
  endif()
endif()
