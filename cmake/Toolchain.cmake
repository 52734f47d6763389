# Compiler set-up shared by every target: ccache when it is there, and a clang workaround.

find_program(STELVANE_CCACHE ccache)
if(STELVANE_CCACHE)
    # A common base lets build folders of one checkout share cache entries. The launcher is one
    # file because JUCE passes it on to its helper-tool build as a single argument.
    set(stelvane_launcher "${CMAKE_BINARY_DIR}/ccache-launcher")
    file(WRITE "${stelvane_launcher}"
        "#!/bin/sh\nCCACHE_BASEDIR='${CMAKE_SOURCE_DIR}' exec '${STELVANE_CCACHE}' \"$@\"\n")
    file(CHMOD "${stelvane_launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_C_COMPILER_LAUNCHER ${stelvane_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${stelvane_launcher})
endif()

# JUCE 8.0.6 has a constructor template (AudioPluginInstance) whose body newer clang rejects
# before it is ever instantiated; parsing template bodies on use lets clang build it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fdelayed-template-parsing>)
endif()
