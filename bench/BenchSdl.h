// SDL_Renderer's side of the renderer benchmarks: each quad of a frame as one textured (or plain)
// geometry call, the picture over the whole quad.
#pragma once

#include <SDL.h>

#include <vector>

namespace bench
{

// How a quad's corners (top-left, top-right, bottom-left, bottom-right) become two triangles.
enum class QuadIndices
{
    // {0,1,3, 0,3,2}: two triangles on the top-left to bottom-right diagonal, which SDL's software
    // renderer recognises as a rectangle when the quad is upright and draws as a copy or a fill.
    Rectangle,
    // {0,1,2, 1,3,2}: strip order, which SDL's software renderer always draws as blended triangles.
    Strip,
};

inline const char* QuadIndicesName(QuadIndices order)
{
    return order == QuadIndices::Rectangle ? "{0,1,3, 0,3,2}" : "{0,1,2, 1,3,2}";
}

template <typename Quad>
void DrawQuadsWithSdl(SDL_Renderer* renderer, const std::vector<SDL_Texture*>& textures,
                      const std::vector<Quad>& quads, QuadIndices order = QuadIndices::Rectangle)
{
    static const int kRectangle[6] = {0, 1, 3, 0, 3, 2};
    static const int kStrip[6] = {0, 1, 2, 1, 3, 2};
    const int* indices = order == QuadIndices::Rectangle ? kRectangle : kStrip;
    const float u[4] = {0, 1, 0, 1};
    const float v[4] = {0, 0, 1, 1};
    for (const Quad& q : quads)
    {
        SDL_Vertex vertices[4];
        const SDL_Color c{static_cast<Uint8>(q.color.r * 255), static_cast<Uint8>(q.color.g * 255),
                          static_cast<Uint8>(q.color.b * 255), static_cast<Uint8>(q.color.a * 255)};
        for (int k = 0; k < 4; ++k)
            vertices[k] = {{q.x[k], q.y[k]}, c, {u[k], v[k]}};
        SDL_RenderGeometry(renderer, q.picture >= 0 ? textures[q.picture] : nullptr, vertices, 4, indices, 6);
    }
    SDL_RenderFlush(renderer);
}

} // namespace bench
