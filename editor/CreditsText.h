#pragma once

// Shown in the credits panel; UTF-8, paragraphs separated by blank lines.
inline constexpr const char* creditsText =
    "STELVANE — by Corvell\n"
    "\n"
    "Stelvane shows how a processor changes the level of a test tone over time after the tone steps "
    "from a low to a high level. Use two instances in the same host: one in generator mode ahead of the "
    "processor under test, one in analyzer mode behind it. The analyzer divides what arrives by the tone "
    "that was sent and draws the gain ratio from each step on, the left channel in cyan and the right "
    "channel in green, one point per pixel column. The two instances meet only in the host's memory: "
    "nothing is sent over a network and no file is written.\n"
    "\n"
    "In analyzer mode the three knobs set the samples per drawn point, the vertical zoom and the vertical "
    "offset. In generator mode the six knobs set the high and low gains, their durations, the tone "
    "frequency and the waveform. The bar beside GENERATOR switches between the two modes.\n"
    "\n"
    "Titles, labels and read-outs are set in Oswald, a variable-weight typeface embedded in the plug-in and "
    "used under the SIL Open Font License, version 1.1. The licence allows the font to be used, studied, "
    "modified and redistributed freely, as long as it is not sold by itself.\n"
    "\n"
    "Built with the JUCE framework, used under its licence terms.\n"
    "\n"
    "Click the window outside this panel to close it.";
