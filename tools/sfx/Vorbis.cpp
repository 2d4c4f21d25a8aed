/*
 * Encodes a buffer of interleaved floats into an Ogg Vorbis file. Samples pass through the
 * analysis state in blocks, become packets, gather into pages in the Ogg stream and reach the file
 * through one page writer. The three header packets must enter the stream before any audio. A
 * failed write stops the encoding, and the encoder state is released on every return.
 */
#include "Vorbis.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

namespace sfx {

namespace {

// The encoder's state, torn down in reverse order whatever way the encoding ends.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // True only once dsp, block and stream are initialised; if the encoder refuses the format, the
  // destructor must leave those three alone.
  bool analysing = false;
  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (analysing) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

// A page's header and body lie in separate memory, so both go out in order, and a short write of
// either counts as failure.
bool WritePage(FILE* f, const ogg_page& page) {
  return std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), f) ==
             static_cast<std::size_t>(page.header_len) &&
         std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), f) == static_cast<std::size_t>(page.body_len);
}

}  // namespace

bool WriteVorbis(const std::string& path, const Buffer& b, float quality, uint32_t serial) {
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, b.channels, b.rate, quality) != 0) return false;
  vorbis_comment_add_tag(&e.comment, "ENCODER", "gw_sfx");
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  ogg_stream_init(&e.stream, static_cast<int>(serial));
  e.analysing = true;

  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = true;
  ogg_packet ident, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &ident, &comments, &codebooks);
  ogg_stream_packetin(&e.stream, &ident);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);
  // The headers end on their own page, so that audio starts on a fresh one (players rely on it).
  ogg_page page;
  while (ok && ogg_stream_flush(&e.stream, &page) != 0) ok = WritePage(f, page);

  const std::size_t frames = b.frames();
  const std::size_t ch = static_cast<std::size_t>(b.channels);
  constexpr std::size_t kBlock = 4096;
  bool eos = false;
  for (std::size_t at = 0; ok && !eos;) {
    // 10000 frames go in as 4096, 4096 and 1808, then a pass with n == 0 signals the end; an empty
    // buffer goes straight to that pass.
    const std::size_t n = std::min(kBlock, frames - at);
    if (n == 0) {
      vorbis_analysis_wrote(&e.dsp, 0);  // the end: the last packet carries the exact length
    } else {
      // The encoder wants one array per channel, so the interleaved samples are split here.
      float** in = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < ch; ++c) in[c][i] = b.data[(at + i) * ch + c];
      vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
      at += n;
    }
    // One submission can yield no block or several, so each stage is drained before more samples
    // go in.
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      vorbis_analysis(&e.block, nullptr);
      vorbis_bitrate_addblock(&e.block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
        ogg_stream_packetin(&e.stream, &packet);
        while (ok && ogg_stream_pageout(&e.stream, &page) != 0) {
          ok = WritePage(f, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {  // whatever the pager still holds
      while (ok && ogg_stream_flush(&e.stream, &page) != 0) ok = WritePage(f, page);
      eos = true;
    }
  }
  // Closing comes first so that it happens even after a failed write; it also flushes buffered
  // bytes, so its result counts.
  return std::fclose(f) == 0 && ok;
}

}  // namespace sfx
