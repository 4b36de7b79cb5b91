/*
 * Turns one colour into a material without a texture.
 */
#include "engine/graphics/Material.h"

// An alpha of exactly 1.0 leaves blending off.
Material::Material(const Color& color)
{
    mD3D.diffuse = color;
    mBlend = color.a != 1.0f;
}
