// What the software device reads of the graphics device that holds it, and the few services it asks of
// it. The graphics device implements this; tests drive the renderer through a small one of their own.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Matrix.h"

#include <cstdint>
#include <string>

class Texture;

namespace plat
{
class Surface;
struct SurfaceDesc;
} // namespace plat

class SoftwareHost
{
public:
    virtual ~SoftwareHost() = default;

    virtual bool IsSafeMode() const = 0;
    // The physical display size (640 x 480 in safe mode).
    virtual int DisplayWidth() const = 0;
    virtual int DisplayHeight() const = 0;
    // Logical-to-physical scale factors.
    virtual float ScaleX() const = 0;
    virtual float ScaleY() const = 0;
    // The clip rectangle in logical coordinates: x, y, width, height.
    virtual void GetClipRect(float& x, float& y, float& w, float& h) const = 0;
    // The drawing offset in logical coordinates (screen shake included).
    virtual void GetDrawOffset(float& x, float& y) const = 0;
    virtual const Matrix& WorldTransform() const = 0;
    virtual const Matrix& ViewTransform() const = 0;
    virtual const Matrix& ProjectionTransform() const = 0;
    // The applied material's diffuse colour, already multiplied by the current colour.
    virtual Color MaterialColor() const = 0;
    // Packs bytes into the display's pixel format.
    virtual uint32_t PackColor(int r, int g, int b) const = 0;
    // Creates a surface through the display (its pixel format unless the description names one).
    virtual int32_t CreateSurface(const plat::SurfaceDesc& desc, plat::Surface** out) = 0;
    // The surface a frame is presented to; null when there is none.
    virtual plat::Surface* PresentSurface() const = 0;
    // The symbolic name of a result code.
    virtual std::string ErrorName(int32_t code) const = 0;
    // Replaces a texture's surface by a system-memory copy of its picture.
    virtual void MoveToSystemMemory(Texture& texture) = 0;
};
