// The monthly precipitation homogenisation program.
#include "monthlyprec.h"
#include "run.h"

int main() { return homog::program_entry(homog::monthlyprec_main); }
