/*
 * Runs one whole conversation: converse writes each prompt through a Report, then reads through
 * one shared ConsoleInput, and returns at the first read that does not come to ok, so no later
 * prompt is written. With a name and H read, it writes the two bounds and the best estimate for
 * that one H, then repeats the exit prompt until a "q" or the end of input. run_console_dialogue
 * wraps both streams and flushes what the sink still holds before returning the ending.
 */
#include "dialogue/console_dialogue.h"

#include <cstring>
#include <string_view>

#include "dialogue/console_input.h"
#include "dialogue/figure_writer.h"
#include "dialogue/key_reader.h"
#include "dialogue/line_reader.h"
#include "dialogue/number_reader.h"
#include "dialogue/release_identity.h"
#include "model/diameter_model.h"

namespace quorvast {
namespace {

constexpr std::string_view BANNER =
    "\n -------------------------------------------------------\n\n"
    "                          Quorvast\n\n"
    "  Asteroid size estimates from its absolute magnitude H\n\n\n"
    "                     by the Quorvast authors\n\n"
    "                    contact: " QUORVAST_CONTACT
    "\n\n"
    " -------------------------------------------------------\n\n"
    " Quorvast " QUORVAST_VERSION
    " is free software; see LICENSE (MIT)."
    "\n\n\n\n";

constexpr std::string_view CLOSING_NOTES =
    "\n\n*************************************************\n\n"
    " maximum for albedo = 0.02, minimum for albedo = 0.25\n"
    " best estimate for albedo = 0.15\n\n\n";

// One FigureText buffer serves every figure; each formatted figure is written to the sink before
// the next is formatted into it.
class Report {
 public:
  explicit Report(ByteSink& output) : output_(output) {}

  Report& operator<<(std::string_view text) {
    output_.write(text);
    return *this;
  }

  void diameter(float value) { output_.write(format_diameter(value, buffer_)); }

  // Whole metres, or the unrounded float where no 32-bit integer can hold them.
  void metres(float diameter_km) {
    if (const auto whole = km_to_metres(diameter_km)) {
      output_.write(format_whole_metres(*whole, buffer_));
    } else {
      diameter(km_to_metres_value(diameter_km));
    }
  }

 private:
  ByteSink& output_;
  FigureText buffer_{};
};

void write_bounds(Report& report, std::string_view label, float magnitude, float albedo) {
  const float km = estimate_diameter_km(magnitude, albedo);
  report << " " << label << " diameter (km): ";
  report.diameter(km);
  report << "\n " << label << " diameter (miles): ";
  report.diameter(km_to_miles(km));
  report << "\n\n";
}

void write_best_estimate(Report& report, std::string_view name, float magnitude) {
  const float km = estimate_diameter_km(magnitude, ALBEDO_BEST);
  report << "\n\n***************** BEST ESTIMATE *****************\n\n";
  report << " " << name << " best diameter estimate (km): ";
  report.diameter(km);
  report << "\n " << name << " best diameter estimate (miles): ";
  report.diameter(km_to_miles(km));
  report << "\n " << name << " best diameter estimate (meter): ";
  report.metres(km);
}

// The ending a read that did not come to `ok` gives the dialogue.
DialogueEnding ending_of(ReadOutcome outcome, DialogueEnding if_ended, DialogueEnding if_rejected) {
  return outcome == ReadOutcome::ended ? if_ended : if_rejected;
}

DialogueEnding converse(ConsoleInput& input, Report& report) {
  report << BANNER << "Type name of asteroid: ";
  NameBuffer name{};
  input.awaiting(Awaited::name);
  // A name line that is too long still has its first 11 bytes stored, but it is rejected and the
  // dialogue ends without reading H.
  if (const ReadOutcome read = read_name_line(input, name); read != ReadOutcome::ok) {
    return ending_of(read, DialogueEnding::name_ended, DialogueEnding::name_too_long);
  }
  report << "\nType H value of asteroid: ";
  float magnitude = 0.0F;
  input.awaiting(Awaited::magnitude);
  if (const ReadOutcome read = read_magnitude(input, magnitude); read != ReadOutcome::ok) {
    return ending_of(read, DialogueEnding::magnitude_ended, DialogueEnding::magnitude_rejected);
  }
  report << "\n\n";
  // The three estimates differ only in their albedo; the H is the same for all of them.
  write_bounds(report, "Maximum", magnitude, ALBEDO_MAXIMUM);
  write_bounds(report, "Minimum", magnitude, ALBEDO_MINIMUM);
  // The name is echoed up to its first NUL, which may have been typed in it.
  write_best_estimate(report, std::string_view(name.data(), std::strlen(name.data())), magnitude);
  report << CLOSING_NOTES;
  // Every byte that is neither white space nor "q" costs one more prompt and one more read:
  // "Quit\n" gives the prompt four more times, for Q, u, i and t, and then the read after it meets
  // whatever follows the newline.
  for (;;) {
    report << "type q and press enter to exit\n";
    char key = '\0';
    input.awaiting(Awaited::exit_key);
    if (read_exit_key(input, key) != ReadOutcome::ok) {
      // The exit key is the only read here that cannot be rejected, so the only other way out of
      // this loop is the end of input.
      return DialogueEnding::key_ended;  // any byte is a key: only the end stops this read
    }
    if (key == 'q') {
      return DialogueEnding::quit;
    }
  }
}

}  // namespace

DialogueEnding run_console_dialogue(ByteSource& input, ByteSink& output) {
  ConsoleInput console(input, output);
  Report report(output);
  const DialogueEnding ending = converse(console, report);
  // Each read flushes only what was written before it, so this flush hands over whatever the sink
  // still holds when the dialogue returns.
  output.flush();
  return ending;
}

}  // namespace quorvast
