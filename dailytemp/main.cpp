// The daily temperature homogenisation program.
#include "dailytemp.h"
#include "run.h"

int main() { return homog::program_entry(homog::dailytemp_main); }
