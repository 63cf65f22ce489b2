#pragma once

#include "app/Backups.h"
#include "data/RadioImage.h"
#include "link/TransferControl.h"

// What velmar-cli adds to the radio's own read and write: backups and verify after write.
namespace velmar::cli {

// Prints "Backup: PATH" on stdout, or why no backup was kept on stderr; never fails.
void ReportBackup(const BackupResult& backup);

// After a write and the radio's reset: waits for the radio to answer again, reads what a read
// fetches and compares it with what was written. Prints the outcome and keeps a backup of
// what was read; returns kExitOk when the radio holds what was written, else kExitFailed.
int VerifyWrite(const PortSettings& settings, const RadioImage& written);

} // namespace velmar::cli
