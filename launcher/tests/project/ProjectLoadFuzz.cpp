// Fuzzes the in-memory INI reader together with the autorun.inf project load.
#include "project/WizardProject.h"
#include "support/ConfigUtils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static local is initialised once per process, so the action types are registered on the
    // first input only.
    static const bool registered = (RegisterLauncherActionTypes(), true);
    (void)registered;

    auto reader = std::make_unique<TMemIniFile>();
    // The input bytes are handed over as text with their exact size; no terminator is needed.
    reader->SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    TAppIni ini;
    ini.AttachReader(std::move(reader));

    TAutoRunProject project;
    // A folder that is not there: icon names from the input are looked up but never found.
    project.SetBaseFolder("/nonexistent-lumora-disc");
    std::vector<TReadProblem> problems;
    try {
        // EAutoRunError is an expected outcome, for example for an unknown action type. Any other
        // exception escapes and counts as a crash for the fuzzer.
        project.ReadFromIni(ini, &problems);
    } catch (const EAutoRunError&) {
    }

    std::size_t total = project.GetWindowTitle().size();
    auto visit = [&total](const TAutoRunItems& items) {
        for (std::size_t i = 0; i < items.Count(); ++i) {
            if (const TAutoRunAction* action = items.Item(i).Action()) {
                total += action->GetDisplayText().size();
                auto copy = action->Clone();
                // Every loaded action must clone to an equal copy; a mismatch traps, and the
                // fuzzer reports that as a crash.
                if (!copy->IsSameAs(*action))
                    __builtin_trap();
            }
        }
    };
    visit(project.StartingItems());
    for (std::size_t i = 0; i < project.MenuEntries().Count(); ++i)
        visit(project.MenuEntries().Item(i).Items());
    for (std::size_t i = 0; i < project.Viewers().Count(); ++i)
        total += project.Viewers().Item(i).InstallPrompt().size();
    // Making the return value depend on total keeps the reads above in use. Ordinary inputs return
    // 0.
    return total == SIZE_MAX ? 1 : 0;
}
