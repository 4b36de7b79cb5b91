// SDL_Renderer's side of the renderer benchmarks: each quad of a frame as one textured (or plain)
// geometry call, corners in strip order, the picture over the whole quad.
#pragma once

#include <SDL.h>

#include <vector>

template <typename Quad>
void DrawQuadsWithSdl(SDL_Renderer* renderer, const std::vector<SDL_Texture*>& textures,
                      const std::vector<Quad>& quads)
{
    static const int kIndices[6] = {0, 1, 2, 1, 3, 2};
    const float u[4] = {0, 1, 0, 1};
    const float v[4] = {0, 0, 1, 1};
    for (const Quad& q : quads)
    {
        SDL_Vertex vertices[4];
        const SDL_Color c{static_cast<Uint8>(q.color.r * 255), static_cast<Uint8>(q.color.g * 255),
                          static_cast<Uint8>(q.color.b * 255), static_cast<Uint8>(q.color.a * 255)};
        for (int k = 0; k < 4; ++k)
            vertices[k] = {{q.x[k], q.y[k]}, c, {u[k], v[k]}};
        SDL_RenderGeometry(renderer, q.picture >= 0 ? textures[q.picture] : nullptr, vertices, 4, kIndices,
                           6);
    }
    SDL_RenderFlush(renderer);
}
