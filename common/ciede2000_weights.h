#pragma once
// CIEDE2000's weights at a colour, shared by the searches that weigh
// differences as the pictures are judged (the measure itself is lcms2's):
// how far a's axis is stretched, and the lightness, chroma and hue weights
// and the blue region's rotation at a lightness, a chroma of the stretched
// a and b, and a hue given as a unit vector (cosine, sine), so that no
// angle need be worked out.
struct Ciede2000Weights {
    float lightness = 1.0f;  // S_L
    float chroma = 1.0f;     // S_C
    float hue = 1.0f;        // S_H
    float rotation = 0.0f;   // R_T
};

// 1 + G, a's stretch, at a plain CIELAB chroma.
float ciede2000_stretch(float chroma);

Ciede2000Weights ciede2000_weights(float lightness, float chroma, float cos_hue, float sin_hue);
