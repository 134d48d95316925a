// The monthly mean and maximum temperature homogenisation program.
#include "monthlytemp.h"
#include "run.h"

int main() { return homog::program_entry(homog::monthlytemp_main); }
