/*
 * Stores up to 11 bytes of a line, then takes one more byte and decides from it whether the line
 * ended, the input ended, or the line was too long.
 */
#include "dialogue/line_reader.h"

namespace quorvast {

namespace {

std::size_t take_name_line(ConsoleInput& input, NameBuffer& name) {
  std::size_t length = 0;
  bool ended = false;
  while (length < NAME_MAX_LENGTH) {
    const int byte = input.peek();
    if (byte == END_OF_INPUT) {
      ended = true;
      break;
    }
    if (byte == '\n') {
      break;
    }
    name[length++] = static_cast<char>(input.take());
  }
  // The byte taken here is the newline, so the next read starts on the following line. If it is
  // instead the end or a 12th byte, that case is decided below.
  if (!ended) {
    const int byte = input.take();
    if (byte == END_OF_INPUT) {
      ended = true;  // exactly 11 bytes, then the input ended
    } else if (byte != '\n') {
      // Line too long: its 12th byte stays unread.
      input.give_back(static_cast<unsigned char>(byte));
      input.state().failed = true;
    }
  }
  if (ended) {
    input.state().end_of_input = true;
    // Input that ends after some bytes keeps the name and still gives ok; only an empty end fails,
    // which makes it ended.
    if (length == 0) {
      input.state().failed = true;
    }
  }
  return length;
}

}  // namespace

ReadOutcome read_name_line(ConsoleInput& input, NameBuffer& name) {
  const std::size_t length = input.begin_read() ? take_name_line(input, name) : 0;
  // The length is at most 11, so the NUL always fits the 12-byte buffer. It is 0 when a state that
  // is not good skips the read.
  name[length] = '\0';
  return outcome_of(input.state());
}

}  // namespace quorvast
