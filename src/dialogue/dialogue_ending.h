// How a run of the dialogue ends, and what each ending tells the user and a
// script: one table gives every ending its exit status and its complaint.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvast {

constexpr int EXIT_STATUS_QUIT = 0;       // the user typed "q"
constexpr int EXIT_STATUS_BAD_INPUT = 1;  // input ended or was rejected before "q"
// Standard output refused a write: the report is lost. The front end, which
// owns the stream, tells; the dialogue carries on as if it had been written.
constexpr int EXIT_STATUS_OUTPUT_FAILED = 2;

enum class DialogueEnding : std::uint8_t {
  quit,                // "q" at the exit prompt
  name_ended,          // the input ended before any byte of the name
  name_too_long,       // a name line of 12 bytes or more
  magnitude_ended,     // the input ended before H
  magnitude_rejected,  // no number where H should be
  key_ended,           // the input ended at the exit prompt
};

struct EndingMeaning {
  DialogueEnding ending;
  int exit_status;
  // One line, without "quorvast: " and the newline; empty after "q".
  std::string_view complaint;
};

// In the order of DialogueEnding, so that an ending is its own index.
constexpr std::array<EndingMeaning, 6> ENDINGS{{
    {DialogueEnding::quit, EXIT_STATUS_QUIT, ""},
    {DialogueEnding::name_ended, EXIT_STATUS_BAD_INPUT, "input ended before the asteroid's name was typed"},
    {DialogueEnding::name_too_long, EXIT_STATUS_BAD_INPUT, "the asteroid's name is longer than 11 bytes"},
    {DialogueEnding::magnitude_ended, EXIT_STATUS_BAD_INPUT, "input ended before a value of H was typed"},
    {DialogueEnding::magnitude_rejected, EXIT_STATUS_BAD_INPUT, "the value of H is not a number"},
    {DialogueEnding::key_ended, EXIT_STATUS_BAD_INPUT, "input ended before \"q\" was typed"},
}};

constexpr const EndingMeaning& meaning_of(DialogueEnding ending) {
  return ENDINGS[static_cast<std::size_t>(ending)];
}

constexpr bool endings_in_order() {
  for (std::size_t index = 0; index < ENDINGS.size(); ++index) {
    if (static_cast<std::size_t>(ENDINGS[index].ending) != index) {
      return false;
    }
  }
  return true;
}
static_assert(endings_in_order(), "ENDINGS must list the endings in their order");

}  // namespace quorvast
