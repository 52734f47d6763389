# The JUCE modules that the plug-in's code builds on; the measurement host links the same
# ones, so both see one JUCE.
set(stelvane_juce_modules
    juce::juce_audio_basics
    juce::juce_audio_processors
    juce::juce_core
    juce::juce_data_structures
    juce::juce_events
    juce::juce_graphics
    juce::juce_gui_basics)
