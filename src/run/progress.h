// Progress on standard output: a dot for each contact read or written.
#pragma once

void printDots(int count);
