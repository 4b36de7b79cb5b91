#include "engine/graphics/VertexBuffer.h"

#include <cstring>

VertexBuffer::~VertexBuffer()
{
    ReleaseMe();
}

void VertexBuffer::Create(int count, bool keep)
{
    (void)keep; // the device never allows kept buffers
    ReleaseMe();
    mCount = count < 0 ? 0 : count;
    mKeep = false;
    // Sized for the buffer's own layout, so a Vertex2D buffer holds whole vertices.
    const size_t bytes = static_cast<size_t>(mCount) * static_cast<size_t>(VertexSize());
    mMemory = new uint8_t[bytes == 0 ? 1 : bytes];
    std::memset(mMemory, 0, bytes == 0 ? 1 : bytes);
}

void* VertexBuffer::Lock()
{
    return mMemory;
}

void VertexBuffer::Unlock() {}

void VertexBuffer::ReleaseMe()
{
    delete[] mMemory;
    mMemory = nullptr;
}

void VertexBuffer::RecoverMe() {}
