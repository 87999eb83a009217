// The whole conversation of one run: banner, name and H prompts, the report of
// the three diameter estimates, and the wait for "q".
#pragma once

#include "dialogue/byte_sink.h"
#include "dialogue/byte_source.h"
#include "dialogue/dialogue_ending.h"

namespace quorvast {

// Runs the dialogue over any input and output; standard streams or memory.
// Output is flushed before every read; what remains is flushed on return.
DialogueEnding run_console_dialogue(ByteSource& input, ByteSink& output);

}  // namespace quorvast
