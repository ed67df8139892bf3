#include "support/run_tool.h"

const char usageText[] =
    "\n"
    "To run please use;\n"
    "\t./rosterhop {icq1} [ gim | icbm ] to {icq2} [ gim | icbm ]\n"
    "\n"
    "Eg, to convert a GimICQ list of 123456 to an ICBM list of 654321;\n"
    "\t./rosterhop 123456 gim to 654321 icbm\n";

std::vector<std::string> toolCommand(const std::vector<std::string>& args, const char* binary) {
  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

ToolRun runTool(const std::vector<std::string>& args, const std::string& root,
                const std::vector<std::string>& env, const char* binary) {
  return runProcess(toolCommand(args, binary), root, env);
}
