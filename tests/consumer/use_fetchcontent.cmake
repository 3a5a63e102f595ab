include(FetchContent)
FetchContent_Declare(BigFP SOURCE_DIR ${BIGFP_SOURCE_DIR})
FetchContent_MakeAvailable(BigFP)
