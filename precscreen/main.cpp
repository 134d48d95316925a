// The screening program of precipitation networks.
#include "precscreen.h"
#include "run.h"

int main() { return homog::run_program(homog::precscreen_main); }
