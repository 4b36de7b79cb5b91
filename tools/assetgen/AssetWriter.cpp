/*
 * Drives a whole generation run: it cleans the output tree, fills it with data files, fonts,
 * sounds, music and pictures, and can join the pictures into one contact sheet. The writers share
 * a single OutputTree, whose failure state is folded into the result at the end, so a failed step
 * does not stop the later ones. Pictures stay in memory only when a sheet is wanted. The manifest
 * listing is separate: it prints what the sound and picture tables declare and writes no files.
 */
#include "tools/assetgen/AssetWriter.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/ContactSheet.h"
#include "tools/assetgen/DataFiles.h"
#include "tools/assetgen/FontMaker.h"
#include "tools/assetgen/ImageFiles.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/ModuleWriter.h"
#include "tools/assetgen/OutputTree.h"
#include "tools/assetgen/PictureArt.h"
#include "tools/assetgen/SoundSynth.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

namespace assetgen
{

namespace
{
// WritePictures spells out the same suffixes in its own switch, so a new format has to be added in
// both places.
const char* Extension(Format f)
{
    switch (f)
    {
    case Format::Jpeg:
        return ".jpg";
    case Format::Gif:
        return ".gif";
    case Format::Png:
        break;
    }
    return ".png";
}

// JPEG has no alpha: transparent pixels take the picture's average colour, so the companion's
// soft edge never reveals a dark fringe.
Picture FlattenForJpeg(const Picture& pic)
{
    double sum[3] = {0, 0, 0}, weight = 0;
    for (uint32_t p : pic.mPixels)
    {
        // Pixels count by their opacity, so colours hidden under zero alpha do not pull the
        // average.
        const double a = (p >> 24) / 255.0;
        sum[0] += a * ((p >> 16) & 0xFF);
        sum[1] += a * ((p >> 8) & 0xFF);
        sum[2] += a * (p & 0xFF);
        weight += a;
    }
    Picture out = pic;
    // A fully transparent picture has no average to divide out; its copy goes back unchanged,
    // alpha included.
    if (weight <= 0)
        return out;
    for (uint32_t& p : out.mPixels)
    {
        const double a = (p >> 24) / 255.0;
        uint32_t c = 0xFF000000u;
        for (int k = 0; k < 3; ++k)
        {
            // With an average red of 200, a pixel of red 100 and alpha 51 (a = 0.2) becomes 0.2 *
            // 100 + 0.8 * 200 = 180.
            const double v = a * ((p >> (16 - 8 * k)) & 0xFF) + (1 - a) * sum[k] / weight;
            c |= static_cast<uint32_t>(v + 0.5) << (16 - 8 * k);
        }
        p = c;
    }
    return out;
}

// JPEG flattening works on a copy, so pic still has its alpha when the companion is made from it.
bool WritePictures(OutputTree& tree, std::vector<std::pair<std::string, Picture>>* keep)
{
    std::set<std::string> companions;
    for (const Asset& a : Manifest::Pictures())
    {
        Picture pic = PictureArt::Render(a);
        switch (a.mFormat)
        {
        case Format::Png:
            tree.Write(a.mName, ".png", ImageFiles::EncodePng(pic));
            break;
        case Format::Jpeg:
            tree.Write(a.mName, ".jpg", ImageFiles::EncodeJpeg(FlattenForJpeg(pic), 90));
            break;
        case Format::Gif:
            tree.Write(a.mName, ".gif", ImageFiles::EncodeGif(pic));
            break;
        }
        // Pictures sharing a companion share its silhouette, so the first one writes it.
        if (!a.mAlphaName.empty() && companions.insert(a.mAlphaName).second)
            tree.Write(a.mAlphaName, ".png", ImageFiles::EncodePng(ImageFiles::AlphaCompanion(pic)));
        // The move empties pic, so this has to stay the last use of it.
        if (keep)
            keep->emplace_back(a.mName, std::move(pic));
    }
    return !tree.Failed();
}
} // namespace

bool AssetWriter::Run(const std::string& root, const std::string& sheetPath, int sheetPage)
{
    OutputTree tree(root);
    tree.Clean();
    tree.WriteText("data\\gamedata", ".cfg", DataFiles::GameData());
    tree.WriteText("data\\rarudus", ".txt", DataFiles::Puzzles());
    tree.WriteText("data\\devices", ".xml", DataFiles::Devices());
    tree.WriteText("properties\\partner", ".xml", DataFiles::PartnerProperties());
    std::vector<std::pair<std::string, Picture>> fontSheets;
    // The call stands before "&& ok" in these lines so that it runs even after an earlier failure.
    bool ok = FontMaker::WriteAll(tree, sheetPath.empty() ? nullptr : &fontSheets);
    ok = SoundSynth::WriteAll(tree) && ok;
    // Build gets the list first; Jukebox then describes the songs in it.
    std::vector<std::pair<std::string, int>> songs;
    tree.Write("music\\songs", ".xm", ModuleWriter::Build(songs));
    tree.WriteText("music\\jukebox", ".xml", DataFiles::Jukebox("music\\songs.xm", songs));
    std::vector<std::pair<std::string, Picture>> kept;
    ok = WritePictures(tree, sheetPath.empty() ? nullptr : &kept) && ok;
    if (!sheetPath.empty())
    {
        kept.insert(kept.end(), fontSheets.begin(), fontSheets.end());
        Picture sheet = ContactSheet::Build(kept);
        if (sheetPage >= 0)
        {
            // A band of the sheet, small enough for an image viewer.
            const int top = std::min(sheet.mHeight, sheetPage * 1000),
                      h = std::min(1000, sheet.mHeight - top);
            // For a sheet 2300 rows high, page 2 gives top = 2000 and h = 300. Page 3 gives h = 0,
            // and the band keeps one row that the loop never fills.
            Picture band(sheet.mWidth, std::max(1, h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < sheet.mWidth; ++x)
                    band.At(x, y) = sheet.At(x, top + y);
            sheet = std::move(band);
        }
        const std::vector<unsigned char> png = ImageFiles::EncodePng(sheet);
        std::FILE* f = std::fopen(sheetPath.c_str(), "wb");
        ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size() && ok;
        if (f)
            std::fclose(f);
    }
    // Comes after the sheet is built, because drawing labels would load the font again.
    Canvas::ShutdownFonts();
    return ok && !tree.Failed();
}

// Sounds have no size, so they print 0 for width and height and put their channel count in the
// last column.
void AssetWriter::PrintManifest()
{
    for (const SoundEntry& e : SoundSynth::Sounds())
        std::printf("sound\t%s\t%s%s\t0\t0\t%d\n", e.mName.c_str(), e.mName.c_str(), e.mOgg ? ".ogg" : ".wav",
                    e.mStereo ? 2 : 1);
    for (const Asset& a : Manifest::Pictures())
        std::printf("%s\t%s\t%s%s\t%d\t%d\t%d\n", Manifest::KindName(a.mKind), a.mName.c_str(),
                    a.mName.c_str(), Extension(a.mFormat), a.Width(), a.Height(), a.mFrames);
}

} // namespace assetgen
