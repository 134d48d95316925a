// The daily temperature homogenisation program.
#include "dailytemp.h"
#include "run.h"

int main() { return homog::run_program(homog::dailytemp_main); }
