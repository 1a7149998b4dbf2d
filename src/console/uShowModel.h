#pragma once
// The audience display window: small local window or full size on the second monitor.

// Opens the display as a stay-on-top window at one third of full size at the top right of the
// operator's screen, showing template `initialModelId` until the hand-off replaces it.
void ShowFaceModelSmall(int initialModelId);
// Opens the display full size (1024 x 768) on the second monitor.
void ShowFaceModelScreen2(int initialModelId);
