// The monthly mean and maximum temperature homogenisation program.
#include "monthlytemp.h"
#include "run.h"

int main() { return homog::run_program(homog::monthlytemp_main); }
