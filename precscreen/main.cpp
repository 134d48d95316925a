// The screening program of precipitation networks.
#include "precscreen.h"
#include "run.h"

int main() { return homog::program_entry(homog::precscreen_main); }
