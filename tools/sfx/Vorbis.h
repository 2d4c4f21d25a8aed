#pragma once
// Ogg Vorbis encoding of the long tracks (Debian's libvorbisenc).
#include <cstdint>
#include <string>

#include "Synth.h"

namespace sfx {

// Writes `b` (float samples, full scale 1) as an Ogg Vorbis file at variable bit rate `quality`
// (-0.1 .. 1). The stream's serial number is `serial`, so the same input gives the same bytes.
// False if the file cannot be written or the encoder refuses the format.
bool WriteVorbis(const std::string& path, const Buffer& b, float quality, uint32_t serial);

}  // namespace sfx
