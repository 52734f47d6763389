# Turns the pinned Oswald woff2 (fetched by scripts/setup) into the TrueType file that the
# window embeds. Generated into the build tree at build time; nothing fetched is committed.
set(STELVANE_FONT_DIR "$ENV{HOME}/.cache/stelvane/font" CACHE PATH "Folder holding oswald-latin-wght-normal.woff2 and its LICENSE")
if(DEFINED ENV{XDG_CACHE_HOME} AND STELVANE_FONT_DIR STREQUAL "$ENV{HOME}/.cache/stelvane/font")
    set(STELVANE_FONT_DIR "$ENV{XDG_CACHE_HOME}/stelvane/font")
endif()

set(stelvane_woff2 "${STELVANE_FONT_DIR}/oswald-latin-wght-normal.woff2")
if(NOT EXISTS "${stelvane_woff2}")
    message(FATAL_ERROR "The Oswald font is missing at ${stelvane_woff2}. Run scripts/setup.")
endif()

find_program(STELVANE_WOFF2_DECOMPRESS woff2_decompress REQUIRED)

set(stelvane_font_out "${CMAKE_BINARY_DIR}/resources")
set(STELVANE_FONT_TTF "${stelvane_font_out}/OswaldVariableFont_wght.ttf")
add_custom_command(
    OUTPUT "${STELVANE_FONT_TTF}" "${stelvane_font_out}/OFL.txt"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${stelvane_font_out}"
    COMMAND ${CMAKE_COMMAND} -E copy "${stelvane_woff2}" "${stelvane_font_out}/oswald-latin-wght-normal.woff2"
    COMMAND "${STELVANE_WOFF2_DECOMPRESS}" "${stelvane_font_out}/oswald-latin-wght-normal.woff2"
    COMMAND ${CMAKE_COMMAND} -E rename "${stelvane_font_out}/oswald-latin-wght-normal.ttf" "${STELVANE_FONT_TTF}"
    COMMAND ${CMAKE_COMMAND} -E copy "${STELVANE_FONT_DIR}/LICENSE" "${stelvane_font_out}/OFL.txt"
    DEPENDS "${stelvane_woff2}"
    COMMENT "Decompressing the Oswald variable font"
    VERBATIM)
add_custom_target(StelvaneFont DEPENDS "${STELVANE_FONT_TTF}")
