#pragma once

#include "app/Backups.h"
#include "data/RadioImage.h"
#include "link/TransferControl.h"

#include <functional>

// What velmar-cli adds to the radio's own read and write: backups and verify after write.
namespace velmar::cli {

// Prints "Backup: PATH" on stdout, or why no backup was kept on stderr; never fails.
void ReportBackup(const BackupResult& backup);

// After a write and the radio's reset: waits for the radio to answer again, reads back every
// block written and compares it with what was written. Prints the outcome and keeps a backup
// of what was read; returns kExitOk when the radio holds what was written, else kExitFailed.
// stopSignal is polled: once it returns a signal number the read back ends and that number is
// returned as stoppedBy (the result is then kExitFailed and nothing is printed).
int VerifyWrite(const PortSettings& settings, const RadioImage& written,
                const std::function<int()>& stopSignal, int& stoppedBy);

} // namespace velmar::cli
