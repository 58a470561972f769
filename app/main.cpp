/*
 * Hands the command line to RunApp, whose result becomes the exit status.
 */
#include "App.h"

int main(int argc, char** argv) { return korvamo::RunApp(argc, argv); }
