#pragma once
// The player's start for the probe cartridge, which the BIOS starts; a
// dropped "bad.rom" is refused as the command line's check would refuse an
// empty file, any other name plays the probe again.
#include "player_start.h"

PlayerStart probe_player_start();
