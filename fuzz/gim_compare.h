// What both fuzz targets hold the Gim-ICQ reader and writer to: the rules
// read and written plainly (support/gim_rules.h). A difference is printed
// on standard error and aborts the run, which the fuzzer reports with its
// input.
#pragma once

#include <string>
#include <vector>

#include "run/outcome.h"
#include "support/forms.h"

// That a reader or writer ended with all done; when names the step.
void expectDone(const char* when, const Outcome& outcome);
// The contact table's records, one by one, against the contacts the rules
// give; when names the step.
void expectTable(const char* when, const std::vector<Contact>& contacts);
// The list of tuin, line by line, against the lines the writer makes of
// contacts; gives the list.
std::string expectWrittenList(int tuin, const std::vector<Contact>& contacts);
