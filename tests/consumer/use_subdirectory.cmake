add_subdirectory(${BIGFP_SOURCE_DIR} bigfp)
