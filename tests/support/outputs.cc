/*
 * Builds the expected text of a run by joining fixed wording with UINs, counts and paths. The
 * whole outputs of both writers and of the ICBM reader begin with the text of their start
 * functions, so a run cut short and a full one are held to the same opening.
 */
#include "support/outputs.h"

#include "support/paths.h"

std::string gimReading(int fuin, int contacts) {
  std::string n = std::to_string(contacts), uin = std::to_string(fuin);
  // One dot stands for each contact: 3 gives "Reading list... Done" and 0 gives "Reading list
  // Done".
  return "Grabbing Gim-ICQ List for " + uin + "\nReading list" + std::string(contacts, '.') + " Done\n\nRead " + n +
         " contacts from Gim-ICQ : " + uin + "\n\n\n";
}

std::string gimWriterStart(int tuin) {
  return "Initialising writing of Gim-ICQ List for " + std::to_string(tuin) + "\n";
}

std::string gimWriting(int tuin, int contacts) {
  return gimWriterStart(tuin) + "Writing list" + std::string(contacts, '.') + " Done\n\nWrote " +
         std::to_string(contacts) + " contacts to Gim-ICQ UIN: " + std::to_string(tuin) + "\n";
}

std::string icbmReaderStart(int fuin) {
  return "Grabbing ICBM List for " + std::to_string(fuin) + "\nPath: " + contactsDir(fuin) + "\n";
}

// The dots come from the caller in progress, since messages may stand among them; read and counted
// may differ, as in "Read 2/3 contacts".
std::string icbmReading(int fuin, const std::string& progress, int read, int counted) {
  return icbmReaderStart(fuin) + "\nReading contact list" + progress + " Done\nRead " + std::to_string(read) + "/" +
         std::to_string(counted) + " contacts\n\n";
}

std::string icbmWriterStart(int tuin) {
  return "Initialising writing of ICBM list for " + std::to_string(tuin) + "\n\nWriting contact list";
}

std::string icbmWriting(int tuin, const std::string& directoryMessages, const std::string& progress, int wrote) {
  std::string out = icbmWriterStart(tuin) + "Okay!\n" + directoryMessages + progress + " Done\nWrote " +
                    std::to_string(wrote) + " contacts\n";
  // The warning starts at 101 contacts; exactly 100 gives none.
  if (wrote > 100)
    out +=
        "\nWarning:\n"
        "\tSome versions of ICBM (Pre 0.72) have trouble with ICQ lists greater\n"
        "\tthen 100. If everyone on your list appears as offline, reduce the\n"
        "\tnumber of contacts to less then 100 and restart ICBM.\n";
  return out;
}

std::string bothCreated(int tuin) {
  return "Directory " + settingsDir(tuin) + " created successfully.\nDirectory " + contactsDir(tuin) +
         " created successfully.\n";
}

// The same line twice, one per directory, as the message names no path.
std::string bothExisted() {
  return "The file specified by path already exists. (This is okay)\n"
         "The file specified by path already exists. (This is okay)\n";
}

// The two paths are joined as they are, so beosPath needs its leading slash: /tmp/r and /boot/x
// give /tmp/r/boot/x.
std::string failureLine(const std::string& hostRoot, const std::string& beosPath, const std::string& reason) {
  return "rosterhop: " + hostRoot + beosPath + ": " + reason + "\n";
}
