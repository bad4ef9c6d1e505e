#pragma once

#include "platform/SystemActivity.h"

namespace davezor {

// Identifiers of the kinds of program that pause reminders. Each lists the desktop
// entry or Flatpak id and the plain executable name; matching is exact.
// Built once, thread-safely, on first use.
const IdentifierSet& meetingBundleIDs();
const IdentifierSet& videoBundleIDs();
const IdentifierSet& screenRecordingBundleIDs();

}  // namespace davezor
