#pragma once
// The programs' own icons, drawn at start-up so that no image file has to
// travel with the programs.
#include <QIcon>

// A cartridge with a film strip on its label.
QIcon reelcart_icon();
// Three volume bars over a sound wave, for the three PSG channels.
QIcon trivox_icon();
