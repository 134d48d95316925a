// The daily minimum-temperature homogenisation program.
#include "dailytmin.h"
#include "run.h"

int main() { return homog::program_entry(homog::dailytmin_main); }
