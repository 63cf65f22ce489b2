#pragma once

#include <QString>

namespace velmar::bench {

// The child process of velmar-window-bench that times Read and Write through the window.
int RunTransferChild(int argc, char** argv, int runs);

// Runs that child (self --transfer-child RUNS) and lets it print its figures.
void PrintTransferFigures(const QString& self, int runs);

} // namespace velmar::bench
