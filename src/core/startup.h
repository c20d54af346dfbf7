// The program's entry point (what DOS would call main).
#pragma once

int zoka_main(int argc, char** argv);
