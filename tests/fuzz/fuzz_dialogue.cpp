// The dialogues of every form on arbitrary console input: each finishes with
// answers in their ranges, or ends at the end of input; none writes a file.
#include <algorithm>

#include "dailyprec.h"
#include "dailytemp.h"
#include "fuzz_support.h"

namespace {

using namespace homog;

// Runs the same input through four dialogue forms in turn, each with a new directory, new streams
// and a new answers object, so every form reads the bytes from the start. run_form calls the
// dialogue under run_catching and looks at the answers only when the status is -1, the normal
// return. The network, slot and form-specific checks then report a value out of range through
// fuzz::fail, and check_end judges the status and the directory after either kind of end.
void check_network(const NetworkAnswers& a) {
  if (a.network_name.size() != 5 || a.network_name[0] == ' ' || a.network_name[4] == ' ') fuzz::fail("name");
  // The explicit length 3 keeps the NUL in the searched set; a view made from the literal alone
  // would stop before it.
  if (a.network_name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) fuzz::fail("separator");
  if (a.station_count < 4 || a.station_count > 99) fuzz::fail("stations");
  if (a.start_year < 1100 || a.start_year > 2010) fuzz::fail("year");
  if (a.year_count < 10 || a.year_count > 200) fuzz::fail("years");
}

// An asked slot holds 0 or 1; a slot of the package that is not asked holds 0
// (default package) or -1 (items asked); a slot beyond the package stays 0.
void check_slots(const OutputPackage& package, const int (&output_items)[9]) {
  for (int slot = 1; slot <= 8; ++slot) {
    const int v = output_items[slot];
    const bool asked = std::any_of(package.items.begin(), package.items.end(),
                                   [slot](const OutputItem& item) { return item.slot == slot; });
    // Being asked is tested before the slot number. With slot_count 5, an unasked slot 3 may hold
    // 0 or -1, while an unasked slot 6 must hold 0.
    if (asked ? v != 0 && v != 1 : slot <= package.slot_count ? v != 0 && v != -1 : v != 0) fuzz::fail("item");
  }
}

void check_end(int status) {
  if (status != -1 && status != kStatusFailed) fuzz::fail("unexpected end");
  // Looks at the current directory, so run_form has to call fresh_directory before the dialogue
  // starts.
  if (!std::filesystem::is_empty(std::filesystem::current_path())) fuzz::fail("a file was written");
}

template <class Answers, class Form, class Dialogue>
void run_form(const std::string& input, const Form& form, Dialogue dialogue, void (*check)(const Answers&)) {
  fuzz::fresh_directory();
  std::istringstream in(input);
  std::ostringstream out;
  Console console(in, out);
  Answers a;
  const int status = fuzz::run_catching([&] { dialogue(console, a, form); });
  // A dialogue cut off by the end of input may leave answers unset, so their ranges are checked
  // only after a normal return.
  if (status == -1) {
    check_network(a);
    check_slots(form.package, a.output_items);
    if (a.one_column_output != 0 && a.one_column_output != 1) fuzz::fail("one column");
    check(a);
  }
  check_end(status);
}

void check_temperature(const DialogueAnswers& a) {
  if (a.outlier_filtering != 0 && a.outlier_filtering != 1) fuzz::fail("outliers");
  if (a.monthly_input != 0 && a.monthly_input != 1) fuzz::fail("monthly input");
}

void check_precipitation(const PrecipitationAnswers& a) {
  const bool none = a.first_snowy_month == 13 && a.last_snowy_month == 14;
  const bool season = a.first_snowy_month >= 1 && a.first_snowy_month <= 12 && a.last_snowy_month >= 1 &&
                      a.last_snowy_month <= 12;
  // The two months are not compared, so a season across the new year such as 11 to 3 passes; 13 is
  // accepted only together with 14.
  if (!none && !season) fuzz::fail("snowy season");
  if (a.monthly_input != 0 && a.monthly_input != 1) fuzz::fail("monthly input");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::watch_opens({});
  const std::string input(reinterpret_cast<const char*>(data), size);
  run_form<DialogueAnswers>(input, kDailyTemperatureForm, startup_dialogue, check_temperature);
  run_form<DialogueAnswers>(input, kMonthlyTemperatureForm, startup_dialogue, check_temperature);
  run_form<PrecipitationAnswers>(input, kDailyPrecipitationForm, precipitation_dialogue, check_precipitation);
  run_form<PrecipitationAnswers>(input, kMonthlyPrecipitationForm, precipitation_dialogue, check_precipitation);
  return 0;
}
