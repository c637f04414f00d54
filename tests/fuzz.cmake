option(TELVANOR_FUZZ "Build the libFuzzer target (clang with sanitizers; see scripts/sanitize.sh)" OFF)
if(TELVANOR_FUZZ)
    add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/fuzz ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
endif()
