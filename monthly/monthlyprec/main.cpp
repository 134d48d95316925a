// The monthly precipitation homogenisation program.
#include "monthlyprec.h"
#include "run.h"

int main() { return homog::run_program(homog::monthlyprec_main); }
