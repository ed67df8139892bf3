/*
 * Runs the tool to its end and, for a kit build, prepares the boot directory first and maps the
 * paths in its messages back afterwards.
 */
#include "support/run_tool.h"

#include <cstdlib>

const char usageText[] =
    "\n"
    "To run please use;\n"
    "\t./rosterhop {icq1} [ gim | icbm ] to {icq2} [ gim | icbm ]\n"
    "\n"
    "Eg, to convert a GimICQ list of 123456 to an ICBM list of 654321;\n"
    "\t./rosterhop 123456 gim to 654321 icbm\n";

std::vector<std::string> toolCommand(const std::vector<std::string>& args, const ToolBuild& build,
                                     const std::vector<std::string>& under) {
  return buildCommand(args, build, under);
}

ToolRun runTool(const std::vector<std::string>& args, const std::string& root, const std::vector<std::string>& env,
                const ToolBuild& build, const std::vector<std::string>& under) {
  // Declared before the run so that boot exists when the child binds it, and is removed only after
  // the child has ended.
  BootBinding boot(root, build);
  ToolRun run = runProcess(buildCommand(args, build, under), root, env);
  run.err = boot.outside(run.err);
  return run;
}

std::vector<std::string> straceInjecting(const std::string& injection) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asanOptions = "ASAN_OPTIONS=";
  // The caller's options stay in front, so detect_leaks=0, coming last, wins: a=1 gives
  // ASAN_OPTIONS=a=1:detect_leaks=0.
  if (asan && *asan) asanOptions += std::string(asan) + ":";
  return {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "inject=" + injection, "-E", asanOptions + "detect_leaks=0"};
}
