# -DSTELVANE_SANITIZE=address,undefined (or thread, realtime, ...) instruments every target,
# JUCE included.
set(STELVANE_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined or thread")

if(STELVANE_SANITIZE)
    add_compile_options(-fsanitize=${STELVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${STELVANE_SANITIZE})
endif()
