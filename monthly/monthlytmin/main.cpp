// The monthly minimum-temperature homogenisation program.
#include "monthlytmin.h"
#include "run.h"

int main() { return homog::program_entry(homog::monthlytmin_main); }
