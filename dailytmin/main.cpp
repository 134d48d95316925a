// The daily minimum-temperature homogenisation program.
#include "dailytmin.h"
#include "run.h"

int main() { return homog::run_program(homog::dailytmin_main); }
