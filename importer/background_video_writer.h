#pragma once
// A video writer that encodes on a thread of its own: the caller hands over
// a copy of each picture and block of sound and goes on making the next
// while the encoder works, a few pictures behind at most.
#include <memory>

#include "video_file_writer.h"

// picture_bytes: the size of each picture handed in.
std::unique_ptr<VideoFileWriter> encode_behind(std::unique_ptr<VideoFileWriter> writer, std::size_t picture_bytes);
