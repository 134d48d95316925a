// The monthly minimum-temperature homogenisation program.
#include "monthlytmin.h"
#include "run.h"

int main() { return homog::run_program(homog::monthlytmin_main); }
