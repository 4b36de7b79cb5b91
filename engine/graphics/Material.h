// The draw state bound before a draw: the device material's colours, forced blending and the texture.
#pragma once

#include "engine/base/Color.h"

class Texture;

// The fixed-function material: four colours and the specular power.
struct DeviceMaterial
{
    Color diffuse{0.0f, 0.0f, 0.0f, 0.0f};
    Color ambient{0.0f, 0.0f, 0.0f, 0.0f};
    Color specular{0.0f, 0.0f, 0.0f, 0.0f};
    Color emissive{0.0f, 0.0f, 0.0f, 0.0f};
    float power = 0.0f;
};

class Material
{
public:
    Material() = default;
    // Diffuse := colour; blends when the colour is not opaque.
    explicit Material(const Color& color);
    virtual ~Material() = default;
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    DeviceMaterial mD3D;
    bool mBlend = false;
    Texture* mTexture = nullptr;
};
