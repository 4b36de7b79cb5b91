/*
 * Pulls float samples from a callback and returns them as one Ogg Vorbis stream in memory. The
 * three header packets go out first, then each chunk passes through analysis, rate control and the
 * page builder until the last page is marked. The library states are cleared in the reverse order
 * of their set-up.
 */
#include "tools/assetgen/OggEncoder.h"

#include <algorithm>
#include <vorbis/vorbisenc.h>

namespace assetgen
{

std::vector<unsigned char> OggEncoder::Encode(int channels, long rate, float quality, int serial, long frames,
                                              const Fill& fill)
{
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    auto page = [&](const ogg_page& p)
    {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    // Flushing, not pageout, ends the header pages here, so audio starts on a fresh page as Vorbis
    // requires.
    while (ogg_stream_flush(&os, &og) != 0)
        page(og);
    long done = 0;
    bool eos = false;
    while (!eos)
    {
        // 2500 frames go in as 1024, 1024 and 452; the fourth pass gets 0, which tells the encoder
        // the input has ended.
        const long chunk = std::min(1024L, frames - done);
        if (chunk == 0)
            vorbis_analysis_wrote(&vd, 0);
        else
        {
            fill(vorbis_analysis_buffer(&vd, static_cast<int>(chunk)), done, chunk);
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op))
            {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0)
                {
                    page(og);
                    if (ogg_page_eos(&og))
                        eos = true;
                }
            }
        }
        // When no page carried the end mark, the rest is flushed and the loop stopped, or it would
        // go round forever.
        if (chunk == 0 && !eos)
        {
            while (ogg_stream_flush(&os, &og) != 0)
                page(og);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace assetgen
