#pragma once
// The bundled clip's pictures: three balls bouncing over a slowly drifting
// gradient, so that every frame changes some blocks and keeps others.
#include "rgb_picture.h"

// Draws picture number frame of the scene into picture (any size).
void render_demo_frame(int frame, RgbPicture& picture);
