#pragma once

// Lets a top-level window open on a bare X server (Xvfb, no window manager): X errors no
// longer end the process, and the atoms JUCE's window code asks for exist.
void prepareBareXDisplay();
