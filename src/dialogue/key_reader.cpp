/*
 * Skips white space, then takes one byte as the key; the state's flags give the outcome.
 */
#include "dialogue/key_reader.h"

namespace quorvast {

ReadOutcome read_exit_key(ConsoleInput& input, char& key) {
  if (input.begin_read() && input.skip_white_space()) {
    key = static_cast<char>(input.take());
  }
  return outcome_of(input.state());
}

}  // namespace quorvast
