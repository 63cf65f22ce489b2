/*
 * Unit tests for the autorun action classes, the registry that maps type names to them, and the
 * items and collections that hold them. Small helpers build owned actions with chosen properties.
 * The tests then check display text, equality through IsSameAs, Clone and Assign, a save-and-load
 * round trip through an in-memory ini, how an item copies and owns the action it is given, how
 * project setters deep-copy collections, case-insensitive class lookup, and that ExecuteFirst with
 * nothing to run does no harm.
 */
#include "project/WizardProject.h"
#include "support/ConfigUtils.h"

#include <gtest/gtest.h>
#include <memory>
#include <typeindex>

namespace lumora {
namespace {

// Returns an owning pointer. Tests pass .get() to SetAction, which stores its own copy, so the
// temporary may be destroyed right after.
std::unique_ptr<TAutoRunOpenDocumentAction> Document(const char* file, const char* parameters,
                                                     TAutorunWindowState state, const char* verb) {
    auto action = std::make_unique<TAutoRunOpenDocumentAction>();
    action->SetFileName(file);
    action->SetParameters(parameters);
    action->SetWindowState(state);
    action->SetVerb(verb);
    return action;
}

std::unique_ptr<TAutoRunOpenFolderAction> Folder(const char* folder) {
    auto action = std::make_unique<TAutoRunOpenFolderAction>();
    action->SetFolder(folder);
    return action;
}

std::unique_ptr<TAutoRunOpenURLAction> Url(const char* url) {
    auto action = std::make_unique<TAutoRunOpenURLAction>();
    action->SetURL(url);
    return action;
}

// The expected texts show the format: a verb in brackets, the file, the parameters when present,
// and the window state in parentheses unless it is normal. An empty folder reads as the disc root,
// while an empty address reads as nothing; an empty file with a verb keeps the space after the
// bracket.
TEST(AutoRunActions, DisplayText) {
    using S = TAutorunWindowState;
    struct Case {
        std::unique_ptr<TAutoRunAction> action;
        const char* expected;
    };
    Case cases[] = {
        {std::make_unique<TAutoRunNoAction>(), "<no action>"},
        {Document("manual.pdf", "/s", S::stMaximized, "print"),
         "[print] manual.pdf /s (maximized)"},
        {Document("manual.pdf", "", S::stNormal, ""), "manual.pdf"},
        {Document("setup.exe", "", S::stMinimized, ""), "setup.exe (minimized)"},
        {Document("setup.exe", "-q", S::stHidden, ""), "setup.exe -q (hidden)"},
        {Document("", "", S::stNormal, "open"), "[open] "},
        {Folder("Drivers"), "Drivers"},
        {Folder(""), "<CD root folder>"},
        {Url("http://example.com/"), "http://example.com/"},
        {Url(""), ""},
        {std::make_unique<TAutoRunBrowseCDAction>(), "Browse CD"},
        {std::make_unique<TAutoRunExitAction>(), "Exit"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.action->GetDisplayText(), c.expected);
}

// Each pair is compared in both directions, so IsSameAs must be symmetric. File names and folders
// compare with case ("a" against "A"), and an empty folder differs from an empty address because
// the classes differ.
TEST(AutoRunActions, IsSameAsComparesClassAndEveryProperty) {
    using S = TAutorunWindowState;
    struct Case {
        std::unique_ptr<TAutoRunAction> a;
        std::unique_ptr<TAutoRunAction> b;
        bool expected;
    };
    Case cases[] = {
        {std::make_unique<TAutoRunNoAction>(), std::make_unique<TAutoRunNoAction>(), true},
        {std::make_unique<TAutoRunNoAction>(), std::make_unique<TAutoRunBrowseCDAction>(), false},
        {std::make_unique<TAutoRunExitAction>(), std::make_unique<TAutoRunExitAction>(), true},
        {Document("a", "b", S::stHidden, "c"), Document("a", "b", S::stHidden, "c"), true},
        {Document("a", "b", S::stHidden, "c"), Document("A", "b", S::stHidden, "c"), false},
        {Document("a", "b", S::stHidden, "c"), Document("a", "", S::stHidden, "c"), false},
        {Document("a", "b", S::stHidden, "c"), Document("a", "b", S::stNormal, "c"), false},
        {Document("a", "b", S::stHidden, "c"), Document("a", "b", S::stHidden, ""), false},
        {Folder("x"), Folder("x"), true},
        {Folder("x"), Folder("X"), false},
        {Folder(""), Url(""), false},
        {Url("u"), Url("u"), true},
        {Url("u"), Url("v"), false},
    };
    for (const auto& c : cases) {
        // The display text is streamed only to name the failing case.
        EXPECT_EQ(c.a->IsSameAs(*c.b), c.expected) << c.a->GetDisplayText();
        EXPECT_EQ(c.b->IsSameAs(*c.a), c.expected) << c.b->GetDisplayText();
    }
}

// Clone yields a separate object with no owner. Assign from another class leaves the properties as
// they were. An action outside any item has no project and an empty base folder, and GetImageIndex
// returns the default it is given (7).
TEST(AutoRunActions, CloneAndAssignCopyProperties) {
    const auto original = Document("a.pdf", "-p", TAutorunWindowState::stMinimized, "print");
    const auto copy = original->Clone();
    EXPECT_TRUE(copy->IsSameAs(*original));
    EXPECT_NE(copy.get(), original.get());
    EXPECT_EQ(copy->Owner(), nullptr);

    auto folder = Folder("old");
    folder->Assign(*Folder("new"));
    EXPECT_EQ(folder->Folder(), "new");
    folder->Assign(*Url("http://x/")); // another class: nothing to copy
    EXPECT_EQ(folder->Folder(), "new");
    EXPECT_EQ(folder->GetImageIndex(7), 7);
    EXPECT_EQ(folder->Project(), nullptr);
    EXPECT_EQ(folder->BaseFolder(), "");
}

// Registration must come before FindAutoRunActionClass. Each action gets a fresh in-memory ini,
// and the loaded object is created from the type name the saved action reports, so the round trip
// also covers the name registry.
TEST(AutoRunActions, SaveToIniWritesWhatLoadFromIniReads) {
    RegisterLauncherActionTypes();
    using S = TAutorunWindowState;
    std::unique_ptr<TAutoRunAction> actions[] = {
        Document("docs\\manual.pdf", "/s", S::stMinimized, "print"),
        Document("a b.txt", "", S::stNormal, ""),
        Folder("Drivers"),
        Url("http://example.com/?a=b"),
        std::make_unique<TAutoRunExitAction>(),
    };
    for (const auto& action : actions) {
        TAppIni ini;
        ini.AttachReader(std::make_unique<TMemIniFile>());
        ini.SetReadOnly(true);
        action->SaveToIni(ini, "StartingItems.1.Action");
        auto loaded = FindAutoRunActionClass(AutoRunActionTypeName(*action)).Create();
        TProjectReader reader(ini);
        loaded->LoadFromIni(reader, "StartingItems.1.Action");
        EXPECT_TRUE(loaded->IsSameAs(*action)) << action->GetDisplayText();
    }
}

// SetAction stores a copy owned by the item, and the copy takes its base folder from the project
// ("/disc"). Passing the item's own action must still end with an equal, owned action, and nullptr
// clears it.
TEST(AutoRunItem, StoresACopyAndOwnsIt) {
    TAutoRunProject project;
    project.SetBaseFolder("/disc");
    TAutoRunItem& item = project.StartingItems().Add();
    const auto url = Url("http://example.com/");
    item.SetAction(url.get());
    ASSERT_NE(item.Action(), nullptr);
    EXPECT_NE(item.Action(), url.get());
    EXPECT_TRUE(item.Action()->IsSameAs(*url));
    EXPECT_EQ(item.Action()->Owner(), &item);
    EXPECT_EQ(item.Action()->BaseFolder(), "/disc");
    item.SetAction(item.Action()); // its own action: replaced by an equal copy
    ASSERT_NE(item.Action(), nullptr);
    EXPECT_TRUE(item.Action()->IsSameAs(*url));
    EXPECT_EQ(item.Action()->Owner(), &item);
    item.SetAction(nullptr);
    EXPECT_EQ(item.Action(), nullptr);
}

// The copied actions take the target's base folder ("/other"), not the source's. An item without
// an action stays empty, and a copied viewer points back to the target's collection. Starting
// items copied from a menu entry report the target as their project.
TEST(AutoRunProject, SettersCopyCollectionsWithTheirActions) {
    TAutoRunProject source;
    auto& entry = source.MenuEntries().Add();
    entry.SetTitle("Manual");
    entry.SetShortDescription("Opens the manual");
    entry.Items().Add().SetAction(Folder("Docs").get());
    entry.Items().Add();
    source.Viewers().Add().SetExtension("pdf");

    TAutoRunProject target;
    target.SetBaseFolder("/other");
    target.SetMenuEntries(source.MenuEntries());
    target.SetViewers(source.Viewers());
    target.SetStartingItems(entry.Items());
    ASSERT_EQ(target.MenuEntries().Count(), 1u);
    const auto& copied = target.MenuEntries().Item(0);
    EXPECT_EQ(copied.Title(), "Manual");
    EXPECT_EQ(copied.ShortDescription(), "Opens the manual");
    ASSERT_EQ(copied.Items().Count(), 2u);
    ASSERT_NE(copied.Items().Item(0).Action(), nullptr);
    EXPECT_EQ(copied.Items().Item(0).Action()->BaseFolder(), "/other");
    EXPECT_EQ(copied.Items().Item(1).Action(), nullptr);
    EXPECT_EQ(target.StartingItems().Count(), 2u);
    EXPECT_EQ(target.StartingItems().Item(0).Action()->Project(), &target);
    ASSERT_EQ(target.Viewers().Count(), 1u);
    EXPECT_EQ(target.Viewers().Item(0).Extension(), "pdf");
    EXPECT_EQ(target.Viewers().Item(0).Collection(), &target.Viewers());
}

// Lookup ignores letter case but not blanks. The name an action reports is always the registered
// spelling, whatever spelling found the class. A second registration adds no duplicates, so
// lookups stay unambiguous.
TEST(ActionRegistry, LooksNamesUpWithoutRegardToCase) {
    RegisterLauncherActionTypes();
    RegisterLauncherActionTypes(); // a second call adds nothing
    struct Case {
        const char* name;
        std::type_index type;
        const char* registeredName;
    } const cases[] = {
        {"NoAction", typeid(TAutoRunNoAction), "NoAction"},
        {"opendocument", typeid(TAutoRunOpenDocumentAction), "OpenDocument"},
        {"OPENFOLDER", typeid(TAutoRunOpenFolderAction), "OpenFolder"},
        {"BrowseCd", typeid(TAutoRunBrowseCDAction), "BrowseCD"},
        {"exit", typeid(TAutoRunExitAction), "Exit"},
        {"openurl", typeid(TAutoRunOpenURLAction), "OpenURL"},
    };
    for (const auto& c : cases) {
        const TAutoRunActionClass found = FindAutoRunActionClass(c.name);
        EXPECT_EQ(found.Type, c.type) << c.name;
        const auto action = found.Create();
        EXPECT_EQ(std::type_index(typeid(*action)), c.type);
        EXPECT_EQ(AutoRunActionTypeName(*action), c.registeredName);
    }
    // Unknown names, the empty name included, throw EAutoRunError with a fixed message instead of
    // returning a class.
    for (const char* unknown : {"Run", "", "Open URL", "OpenURL "}) {
        try {
            FindAutoRunActionClass(unknown);
            ADD_FAILURE() << "found " << unknown;
        } catch (const EAutoRunError& error) {
            EXPECT_STREQ(error.what(), "Unknown autorun action");
        }
    }
}

// Neither an empty collection nor a first item without an action may throw. Running the first item
// leaves the count unchanged.
TEST(AutoRunItems, ExecuteFirstIgnoresAnEmptyCollectionOrItem) {
    TAutoRunItems items;
    items.ExecuteFirst();
    items.Add();
    items.Add().SetAction(Folder("x").get());
    items.ExecuteFirst(); // the first item holds no action: nothing runs
    EXPECT_EQ(items.Count(), 2u);
}

} // namespace
} // namespace lumora
