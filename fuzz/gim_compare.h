// What both fuzz targets hold the Gim-ICQ reader and writer to: the rules
// read and written plainly (support/gim_rules.h). A difference is printed
// on standard error and aborts the run, which the fuzzer reports with its
// input.
#pragma once

#include <string>
#include <vector>

#include "support/forms.h"

// The contact table's records, one by one, against the contacts the rules
// give; when names the step.
void expectTable(const char* when, const std::vector<Contact>& contacts);
// The list of tuin, line by line, against the lines the writer makes of
// contacts; gives the list.
std::string expectWrittenList(int tuin, const std::vector<Contact>& contacts);
