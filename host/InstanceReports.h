#pragma once

#include "Options.h"

// The modes that look at one Stelvane instance at a time and print what they find as JSON.
namespace measure
{
// --list-parameters: the parameters the host sees, in the format's order, and the bypass
// parameter the format's wrapper adds. Returns the exit status.
int listParameters (const Options& options);

// --state-check: saves the state of an instance with the --gen and --ana settings, restores it
// into a new instance and compares their parameters. Returns 0 when they are equal, else 1.
int stateCheck (const Options& options);
} // namespace measure
