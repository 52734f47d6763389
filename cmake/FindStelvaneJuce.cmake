# Finds JUCE 8: a tree given with STELVANE_JUCE_DIR, else an installed JUCE 8 package.
set(STELVANE_JUCE_DIR "" CACHE PATH "Path to a JUCE 8 source tree (scripts/setup prints one)")

if(STELVANE_JUCE_DIR)
    if(NOT EXISTS "${STELVANE_JUCE_DIR}/CMakeLists.txt")
        message(FATAL_ERROR "STELVANE_JUCE_DIR='${STELVANE_JUCE_DIR}' is not a JUCE source tree. Run scripts/setup.")
    endif()
    add_subdirectory("${STELVANE_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
    set(stelvane_juce_version "${JUCE_VERSION}")
    if(NOT stelvane_juce_version)
        file(STRINGS "${STELVANE_JUCE_DIR}/CMakeLists.txt" stelvane_juce_project REGEX "project\\(JUCE VERSION")
        string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" stelvane_juce_version "${stelvane_juce_project}")
    endif()
else()
    find_package(JUCE 8 CONFIG QUIET)
    if(NOT JUCE_FOUND)
        message(FATAL_ERROR
            "JUCE 8 was not found. Run scripts/setup, then configure with "
            "-DSTELVANE_JUCE_DIR=<the path it prints>, or install a JUCE 8 package.")
    endif()
    set(stelvane_juce_version "${JUCE_VERSION}")
endif()

if(NOT stelvane_juce_version MATCHES "^8\\.")
    message(FATAL_ERROR "Stelvane needs JUCE 8.x, found '${stelvane_juce_version}'. Run scripts/setup.")
endif()
message(STATUS "Stelvane: JUCE ${stelvane_juce_version}")
