// A textured band along a curve: cross-sections walked along the spline, whose width grows from a start
// width to an end width, with the whole picture laid once onto every quad between two sections. Built once
// into one vertex buffer, then drawn between two fractions of its length, so a trail can sweep along it.
// Main thread only.
#pragma once

#include "engine/base/Line.h"
#include "engine/base/Spline.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/VertexBuffer.h"

class Sprite;

class TexturedRibbon
{
public:
    static constexpr int kMaxSections = 1024;
    static constexpr int kMaxVertices = 3072;
    // Four vertices a segment: the buffer holds the quads between the first 769 sections.
    static constexpr int kMaxSegments = kMaxVertices / 4;

    TexturedRibbon();
    virtual ~TexturedRibbon();
    TexturedRibbon(const TexturedRibbon&) = delete;
    TexturedRibbon& operator=(const TexturedRibbon&) = delete;

    // Needs at least two spline points; with fewer nothing is built and DrawRange draws nothing.
    void Build(float startWidth, float endWidth);
    // 0 is the start of the curve, 1 its end; callers keep 0 <= from <= to <= 1. Drawn in the current colour.
    void DrawRange(float from, float to);

    // The steps of Build: the sections, and how many the walk makes at a fixed width.
    void MakeSections(float startWidth, float endWidth);
    int CountSections(float width);

    // The centre line: the owner adds its points before building.
    Spline mSpline;
    // first and second are the two edge points.
    Line mSections[kMaxSections];
    int mSectionCount = 0;
    VertexBuffer mVertices;
    // Four per segment written, minus 2; 0 when there is no segment.
    int mStripCount = 0;
    Material mMaterial;
    // Not owned; may be null (texture coordinates 0..1, the material's texture unchanged).
    Sprite* mSprite = nullptr;
    // At 1.0 or more every accepted step of the walk stores a section.
    float mTolerance = 0.95f;

private:
    // The walk both steps share: counts (and with store, keeps) the sections; width grows by step after
    // each stored one.
    int Walk(float startWidth, float step, bool store);
};
