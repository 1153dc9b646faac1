#pragma once
// The tool's exit codes, documented in its manual page and in docs/manual/the-tool.md.

enum ExitCode : int {
    Success = 0,
    UsageError = 1,
    InputRefused = 2,
    FileFailure = 3,
    CalculationFault = 4,
    Interrupted = 130, // a sweep stopped by Ctrl-C, as shells count SIGINT
};
