// The flags the three readers share for the life of the process, and what
// one read came to. Flags are only ever added: once the state is not good,
// every later read returns at once.
#pragma once

#include <cstdint>

namespace quorvast {

struct InputState {
  bool end_of_input = false;
  bool failed = false;

  bool good() const { return !end_of_input && !failed; }
};

// What a read returns, from the flags it leaves: `ok` when it stored its
// value (the input may have ended right after it), `ended` when the input
// ended first, `rejected` when the bytes there were no name or number.
enum class ReadOutcome : std::uint8_t { ok, ended, rejected };

constexpr ReadOutcome outcome_of(const InputState& state) {
  if (!state.failed) {
    return ReadOutcome::ok;
  }
  return state.end_of_input ? ReadOutcome::ended : ReadOutcome::rejected;
}

}  // namespace quorvast
