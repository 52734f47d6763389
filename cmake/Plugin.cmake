# The plug-in: its embedded font, the format wrappers and the shared-code target that the
# wrappers, tests, benchmarks link.

juce_add_binary_data(StelvaneBinaryData SOURCES "${STELVANE_FONT_TTF}")
add_dependencies(StelvaneBinaryData StelvaneFont)
set_target_properties(StelvaneBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)

set(stelvane_formats LV2 VST3)
if(APPLE)
    list(APPEND stelvane_formats AU)
endif()

# The plug-in's shared-code target: its own code and the JUCE modules, linked by the
# format wrappers, the tests and the benchmarks.
juce_add_plugin(Stelvane
    PRODUCT_NAME "Stelvane"
    COMPANY_NAME "Corvell"
    PLUGIN_MANUFACTURER_CODE Crvl
    PLUGIN_CODE Stlv
    FORMATS ${stelvane_formats}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    LV2URI "urn:corvell:stelvane"
    VST3_CATEGORIES Fx Analyzer)

# JUCE's helper writes the LV2 metadata after each link; this tidies it right after.
add_custom_command(TARGET Stelvane_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DTTL=$<TARGET_FILE_DIR:Stelvane_LV2>/dsp.ttl"
            -P "${CMAKE_CURRENT_LIST_DIR}/Lv2Metadata.cmake"
    VERBATIM)

if(STELVANE_SANITIZE MATCHES "realtime")
    # That sanitizer's runtime links only into executables, so the bundles are left out there.
    foreach(format IN LISTS stelvane_formats)
        set_target_properties(Stelvane_${format} PROPERTIES EXCLUDE_FROM_ALL ON)
    endforeach()
    set_target_properties(Stelvane_All PROPERTIES EXCLUDE_FROM_ALL ON)
endif()

file(GLOB stelvane_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/common/*.cpp"
    "${PROJECT_SOURCE_DIR}/processor/*.cpp"
    "${PROJECT_SOURCE_DIR}/editor/*.cpp")
target_sources(Stelvane PRIVATE ${stelvane_sources})
target_include_directories(Stelvane PUBLIC "${PROJECT_SOURCE_DIR}")

target_compile_definitions(Stelvane
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        # Debian's JUCE reads this before its generated LV2 defines; keep it equal to LV2URI.
        "JucePlugin_LV2URI=\"urn:corvell:stelvane\"")

target_link_libraries(Stelvane
    PRIVATE
        StelvaneBinaryData
        ${stelvane_juce_modules}
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Lets other targets of this project include the JUCE headers the shared code was built with.
add_library(StelvaneShared INTERFACE)
target_link_libraries(StelvaneShared INTERFACE Stelvane StelvaneBinaryData)
target_include_directories(StelvaneShared INTERFACE $<TARGET_PROPERTY:Stelvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(StelvaneShared INTERFACE $<TARGET_PROPERTY:Stelvane,COMPILE_DEFINITIONS>)
