// The two vertex layouts of all drawing and the vertex store of sprites and ribbons. On this device every
// buffer is a plain memory array; the transform and clipping happen in the engine or the software device.
#pragma once

#include "engine/graphics/GraphicDevice.h"

#include <cstdint>

// Format 0x142: position, ARGB colour, texture coordinates.
struct Vertex2D
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t color = 0;
    float u = 0.0f;
    float v = 0.0f;
};

// Format 0x102: position and texture coordinates, coloured by the material.
struct TexVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

static_assert(sizeof(Vertex2D) == 24);
static_assert(sizeof(TexVertex) == 20);

constexpr uint32_t kVertexFormat2D = 0x142;
constexpr uint32_t kVertexFormatTex = 0x102;

class VertexBuffer : public GraphicDevice
{
public:
    VertexBuffer() = default;
    ~VertexBuffer() override;

    // Room for count vertices of the buffer's format; earlier contents are dropped.
    void Create(int count, bool keep);
    void* Lock();
    void Unlock();
    void ReleaseMe() override;
    void RecoverMe() override;

    int VertexSize() const { return mFormat == kVertexFormat2D ? 24 : 20; }

    int32_t mCount = 0;
    // Never set here: the device does not allow kept buffers.
    bool mKeep = false;
    uint8_t* mMemory = nullptr;
    uint32_t mFormat = kVertexFormatTex;
};
