// A 3D device that draws nothing and records what it was asked, for tests without a GPU. It keeps a
// CPU target that Clear and WritePixels fill (held as one colour until something else is written, so a
// display nobody draws on costs no pixels), and counts texture uploads by the same rule as the real
// backend (a texture is uploaded when first drawn and again after each change of its pixels).
#pragma once

#include "platform/Device3D.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace plat
{

class Device3DRecorder final : public Device3D
{
public:
    struct Draw
    {
        ResolvedState state;
        uint32_t type = 0;
        uint32_t fvf = 0;
        uint32_t count = 0;
        std::vector<uint8_t> vertices;
        Surface* texture = nullptr;
        uint64_t generation = 0; // of the texture's pixels the draw was asked with
        Matrix4 world;
        Matrix4 view;
        Matrix4 projection;
        Material3D material;
        Viewport3D viewport;
    };

    Device3DRecorder(int32_t width, int32_t height);

    const std::vector<Draw>& Draws() const { return mDraws; }
    // Every call that is not a draw, one line each: "clear ff102030", "present", "picture 640x480", "evict",
    // "forget", "upload WxH", "recover".
    const std::vector<std::string>& Calls() const { return mCalls; }
    void ClearRecord();
    // Makes the next Recover fail (a device that cannot be re-made).
    void FailRecover(bool fail) { mFailRecover = fail; }
    // The largest texture width and height (and aspect) the device reports.
    void SetMaxTextureSize(int32_t size);

protected:
    void Submit(const ResolvedState& state, uint32_t type, uint32_t fvf, const void* vertices,
                uint32_t count) override;
    void DoClear(uint32_t argb) override;
    void DoEvict() override;
    void DoForget(Surface* texture) override;
    bool DoRead(const SurfaceRect& rect, uint32_t* out, int32_t pitchBytes) override;
    bool DoWrite(const SurfaceRect& rect, const uint32_t* in, int32_t pitchBytes) override;
    bool DoPresent(const uint32_t* picture, int32_t width, int32_t height, int32_t pitchBytes) override;
    bool DoRecover() override;
    bool DoReadWindow(std::vector<uint32_t>& out, int32_t& width, int32_t& height) override;
    bool DoNeedsUpload(Surface* texture) override;

private:
    std::vector<Draw> mDraws;
    std::vector<std::string> mCalls;
    // The target's pixels once they differ from one another; until then empty, every pixel mTargetFill.
    uint32_t* Target();
    std::vector<uint32_t> mTarget;
    uint32_t mTargetFill = 0xFF000000u;
    std::vector<uint32_t> mShown; // the target as last presented
    std::unordered_map<Surface*, uint64_t> mUploaded;
    bool mFailRecover = false;
};

} // namespace plat
