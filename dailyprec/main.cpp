// The daily precipitation homogenisation program.
#include "dailyprec.h"
#include "run.h"

int main() { return homog::run_program(homog::dailyprec_main); }
