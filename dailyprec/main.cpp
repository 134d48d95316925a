// The daily precipitation homogenisation program.
#include "dailyprec.h"
#include "run.h"

int main() { return homog::program_entry(homog::dailyprec_main); }
