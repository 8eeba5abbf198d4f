#pragma once
// The configured background picture: found, decoded and handed to the background bitmap,
// which is composed with the background settings of the configuration.
#include <cstdint>

#include "view/background_image.h"

// Set while a decoded picture waits for the next composition.
extern uint8_t gBackgroundLoaded;

// 0 loaded; 1 no name configured, not found or not decodable (logged).
int loadBackgroundImage();
// "backflip", "backrepeat", "backreprev" and "backpale" as the configuration holds them.
BackgroundOptions backgroundOptions();
// Composes the background bitmap from the loaded picture with the configured options.
void createConfiguredBackground();
