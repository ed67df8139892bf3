// Progress on standard output: a dot for each contact read or written.
#pragma once

// Prints count progress dots, a block at a time: the bytes of one "." each.
void printDots(int count);
