// The whole outputs the readers and writers give, built from their parts.
#pragma once

#include <string>

// All the Gim-ICQ reader prints when it reads this many contacts; the
// writer's first line, and all it prints when it writes this many.
std::string gimReading(int fuin, int contacts);
std::string gimWriterStart(int tuin);
std::string gimWriting(int tuin, int contacts);

// What the ICBM reader prints before it reads, and all it prints; progress
// (here and for the writer) holds what stands between the announcement and
// " Done": the dots, and any messages.
std::string icbmReaderStart(int fuin);
std::string icbmReading(int fuin, const std::string& progress, int read, int counted);
// What the ICBM writer prints before it makes the directories, and all it
// prints.
std::string icbmWriterStart(int tuin);
std::string icbmWriting(int tuin, const std::string& directoryMessages, const std::string& progress, int wrote);
// The directory messages of a writer that created both directories, and of
// one that found both there.
std::string bothCreated(int tuin);
std::string bothExisted();

// The line on standard error of a failure at the BeOS path beosPath, whose
// host directory is hostRoot, for the system's reason.
std::string failureLine(const std::string& hostRoot, const std::string& beosPath, const std::string& reason);
