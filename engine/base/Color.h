// A colour as four float channels, nominally 0..1; alpha 1 is opaque.
#pragma once

// Stores the channels as given, without clamping; constructors without an alpha leave the colour
// opaque.
class Color
{
public:
    Color() = default;
    Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    Color(float red, float green, float blue) : r(red), g(green), b(blue) {}
    explicit Color(float grey) : r(grey), g(grey), b(grey) {}
    Color(const Color&) = default;
    Color& operator=(const Color&) = default;
    virtual ~Color();

    // Compares exactly, so channels that differ by a rounding error are unequal, and a NaN channel
    // never matches.
    bool operator==(const Color& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};
