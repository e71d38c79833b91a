#pragma once
// The builder's create command ("作成"): reads the form, builds the image,
// writes "reelcart.rom" into the current working directory and ends with
// exactly one message.
#include "build_form.h"
#include "message_sink.h"

// True when an image was written (also after " data over : ").
bool run_build(const BuildForm& form, MessageSink& messages);
