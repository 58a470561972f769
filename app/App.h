#pragma once
// The korvamo-ar program: command line and run loop.

namespace korvamo {

int RunApp(int argc, char** argv);

}  // namespace korvamo
