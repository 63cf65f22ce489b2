#include "project/GioShell.h"

#include "project/ShellExecution.h"
#include "support/TextUtils.h"

#include <cerrno>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace lumora {

namespace {

struct TObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T> using TObjectPtr = std::unique_ptr<T, TObjectUnref>;

struct TFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using TCharPtr = std::unique_ptr<char, TFree>;

struct TKeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using TKeyFilePtr = std::unique_ptr<GKeyFile, TKeyFileFree>;

// Owns a GError and releases it.
class TGError {
  public:
    TGError() = default;
    ~TGError() { g_clear_error(&error_); }
    TGError(const TGError&) = delete;
    TGError& operator=(const TGError&) = delete;
    GError** Out() { return &error_; }
    const GError* Get() const { return error_; }

  private:
    GError* error_ = nullptr;
};

std::optional<int> ErrnoOfIoError(int code) {
    switch (code) {
    case G_IO_ERROR_NOT_FOUND:
        return ENOENT;
    case G_IO_ERROR_PERMISSION_DENIED:
        return EACCES;
    case G_IO_ERROR_NOT_DIRECTORY:
        return ENOTDIR;
    case G_IO_ERROR_IS_DIRECTORY:
        return EISDIR;
    case G_IO_ERROR_FILENAME_TOO_LONG:
        return ENAMETOOLONG;
    case G_IO_ERROR_INVALID_FILENAME:
    case G_IO_ERROR_INVALID_ARGUMENT:
        return EINVAL;
    case G_IO_ERROR_TOO_MANY_LINKS:
        return ELOOP;
    case G_IO_ERROR_NO_SPACE:
        return ENOSPC;
    case G_IO_ERROR_NOT_SUPPORTED:
        return ENOTSUP;
    case G_IO_ERROR_TIMED_OUT:
        return ETIMEDOUT;
    case G_IO_ERROR_BUSY:
        return EBUSY;
    default:
        return std::nullopt;
    }
}

std::optional<int> ErrnoOfSpawnError(int code) {
    switch (code) {
    case G_SPAWN_ERROR_NOENT:
        return ENOENT;
    case G_SPAWN_ERROR_ACCES:
        return EACCES;
    case G_SPAWN_ERROR_PERM:
        return EPERM;
    case G_SPAWN_ERROR_NOEXEC:
        return ENOEXEC;
    case G_SPAWN_ERROR_NAMETOOLONG:
        return ENAMETOOLONG;
    case G_SPAWN_ERROR_NOMEM:
        return ENOMEM;
    case G_SPAWN_ERROR_NOTDIR:
        return ENOTDIR;
    case G_SPAWN_ERROR_LOOP:
        return ELOOP;
    case G_SPAWN_ERROR_TXTBUSY:
        return ETXTBSY;
    case G_SPAWN_ERROR_IO:
        return EIO;
    case G_SPAWN_ERROR_NFILE:
        return ENFILE;
    case G_SPAWN_ERROR_MFILE:
        return EMFILE;
    case G_SPAWN_ERROR_INVAL:
        return EINVAL;
    case G_SPAWN_ERROR_ISDIR:
        return EISDIR;
    case G_SPAWN_ERROR_LIBBAD:
        return ELIBBAD;
    case G_SPAWN_ERROR_TOO_BIG:
        return E2BIG;
    case G_SPAWN_ERROR_CHDIR:
        return ENOENT;
    default:
        return std::nullopt;
    }
}

// The errno behind a GIO error with its strerror text; GIO's own text with code 0 when no errno
// stands behind it.
TShellResult ResultOf(const GError* error) {
    if (!error)
        return TShellResult::FromErrno(EIO);
    std::optional<int> code;
    if (error->domain == G_IO_ERROR)
        code = ErrnoOfIoError(error->code);
    else if (error->domain == G_SPAWN_ERROR)
        code = ErrnoOfSpawnError(error->code);
    else if (error->domain == G_FILE_ERROR && error->code == G_FILE_ERROR_NOENT)
        code = ENOENT;
    else if (error->domain == G_FILE_ERROR && error->code == G_FILE_ERROR_ACCES)
        code = EACCES;
    if (code)
        return TShellResult::FromErrno(*code);
    return {false, 0, error->message ? error->message : ""};
}

// The scheme of an address ("http", "mailto"); none for a path. One-letter schemes are drive
// letters of Windows paths, and "file:" addresses name local files.
std::optional<std::string> AddressScheme(const std::string& target) {
    TCharPtr scheme(g_uri_parse_scheme(target.c_str()));
    if (!scheme || std::string_view(scheme.get()).size() < 2 || SameTextAscii(scheme.get(), "file"))
        return std::nullopt;
    return std::string(scheme.get());
}

TObjectPtr<GFile> FileOf(const std::string& target) {
    if (TCharPtr scheme{g_uri_parse_scheme(target.c_str())};
        scheme && SameTextAscii(scheme.get(), "file"))
        return TObjectPtr<GFile>(g_file_new_for_uri(target.c_str()));
    return TObjectPtr<GFile>(g_file_new_for_path(target.c_str()));
}

// The content type of an existing file (its contents may decide), or of the name alone.
std::string ContentTypeOf(GFile* file, const std::string& path, TShellResult* failure) {
    TGError error;
    TObjectPtr<GFileInfo> info(g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, error.Out()));
    if (info) {
        if (const char* type = g_file_info_get_content_type(info.get()))
            return type;
    } else if (failure) {
        *failure = ResultOf(error.Get());
        return {};
    }
    TCharPtr type(g_content_type_guess(path.c_str(), nullptr, 0, nullptr));
    return type ? std::string(type.get()) : std::string();
}

TObjectPtr<GAppInfo> DefaultProgramForType(const std::string& type) {
    if (type.empty())
        return nullptr;
    return TObjectPtr<GAppInfo>(g_app_info_get_default_for_type(type.c_str(), FALSE));
}

// A desktop file's string may hold characters that GIO's parser of Exec lines treats
// specially: each argument is quoted, and "%" doubled so it stays a plain character.
std::string QuotedExecArgument(const std::string& argument) {
    TCharPtr quoted(g_shell_quote(argument.c_str()));
    std::string out;
    for (const char* p = quoted.get(); *p; ++p) {
        out += *p;
        if (*p == '%')
            out += '%';
    }
    return out;
}

// The name of the desktop action of program that matches verb (letter case ignored).
std::optional<std::string> FindDesktopAction(GDesktopAppInfo* program, const std::string& verb) {
    const gchar* const* actions = g_desktop_app_info_list_actions(program);
    for (; actions && *actions; ++actions) {
        if (SameTextAscii(*actions, verb))
            return std::string(*actions);
    }
    return std::nullopt;
}

// A program like base but with the command of one of its desktop actions, and with extra
// arguments after its own. GIO still expands the file codes and starts it from an argument vector.
TObjectPtr<GAppInfo> DerivedProgram(GDesktopAppInfo* base, const std::optional<std::string>& action,
                                    const std::vector<std::string>& extraArguments,
                                    TShellResult& failure) {
    std::string exec;
    if (action) {
        const char* fileName = g_desktop_app_info_get_filename(base);
        TKeyFilePtr desktopFile(g_key_file_new());
        TGError error;
        if (!fileName ||
            !g_key_file_load_from_file(desktopFile.get(), fileName, G_KEY_FILE_NONE, error.Out())) {
            failure = ResultOf(error.Get());
            return nullptr;
        }
        const std::string group = "Desktop Action " + *action;
        TCharPtr command(
            g_key_file_get_string(desktopFile.get(), group.c_str(), "Exec", error.Out()));
        if (!command) {
            failure = TShellResult::NoAssociation();
            return nullptr;
        }
        exec = command.get();
    } else {
        const char* command = g_app_info_get_commandline(G_APP_INFO(base));
        if (!command) {
            failure = TShellResult::NoAssociation();
            return nullptr;
        }
        exec = command;
    }
    for (const std::string& argument : extraArguments)
        exec += ' ' + QuotedExecArgument(argument);

    TKeyFilePtr entry(g_key_file_new());
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_TYPE,
                          G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_NAME,
                          g_app_info_get_name(G_APP_INFO(base)));
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_EXEC, exec.c_str());
    g_key_file_set_boolean(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_TERMINAL,
                           g_desktop_app_info_get_boolean(base, G_KEY_FILE_DESKTOP_KEY_TERMINAL));
    if (TCharPtr folder{g_desktop_app_info_get_string(base, G_KEY_FILE_DESKTOP_KEY_PATH)})
        g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_PATH, folder.get());
    GDesktopAppInfo* derived = g_desktop_app_info_new_from_keyfile(entry.get());
    if (!derived) {
        failure = TShellResult::FromErrno(EINVAL);
        return nullptr;
    }
    return TObjectPtr<GAppInfo>(G_APP_INFO(derived));
}

// Runs in the started child just before its exec: the user's home folder becomes its working
// folder, so nothing it opens keeps the disc busy.
void EnterHomeFolder(gpointer folder) {
    if (chdir(static_cast<const char*>(folder)) != 0) {
        // Staying in the launcher's folder is the only alternative; the program still starts.
    }
}

// Starts program on one file or one address, in the user's home folder unless the program's
// desktop file names a folder of its own. Its output goes to our stderr, never to our stdout
// (lumora-check's stdout is for the JSON); its standard input is /dev/null, as GLib gives every
// child, so it never reads the console's answers.
TShellResult LaunchOn(GAppInfo* program, GFile* file, const std::string& uri) {
    TGError error;
    gboolean started = FALSE;
    if (G_IS_DESKTOP_APP_INFO(program)) {
        std::string target = uri;
        if (file) {
            TCharPtr fileUri(g_file_get_uri(file));
            target = fileUri.get();
        }
        GList uris{target.data(), nullptr, nullptr};
        TCharPtr ownFolder(g_desktop_app_info_get_string(G_DESKTOP_APP_INFO(program),
                                                         G_KEY_FILE_DESKTOP_KEY_PATH));
        std::string home = g_get_home_dir();
        GSpawnChildSetupFunc setup = ownFolder ? nullptr : EnterHomeFolder;
        started = g_desktop_app_info_launch_uris_as_manager_with_fds(
            G_DESKTOP_APP_INFO(program), &uris, nullptr, G_SPAWN_SEARCH_PATH, setup, home.data(),
            nullptr, nullptr, -1, STDERR_FILENO, STDERR_FILENO, error.Out());
    } else if (file) {
        GList files{file, nullptr, nullptr};
        started = g_app_info_launch(program, &files, nullptr, error.Out());
    } else {
        GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
        started = g_app_info_launch_uris(program, &uris, nullptr, error.Out());
    }
    return started ? TShellResult::Ok() : ResultOf(error.Get());
}

bool IsDefaultVerb(const std::string& verb) {
    return verb.empty() || SameTextAscii(verb, "open");
}

} // namespace

bool TGioShell::HasAssociatedProgram(const std::string& path) {
    TObjectPtr<GFile> file = FileOf(path);
    return DefaultProgramForType(ContentTypeOf(file.get(), path, nullptr)) != nullptr;
}

TShellResult TGioShell::Execute(const TShellRequest& request) {
    if (request.Target.empty())
        return TShellResult::FromErrno(ENOENT);

    TObjectPtr<GAppInfo> program;
    TObjectPtr<GFile> file;
    if (const auto scheme = AddressScheme(request.Target)) {
        program.reset(g_app_info_get_default_for_uri_scheme(scheme->c_str()));
    } else {
        file = FileOf(request.Target);
        TShellResult failure;
        const std::string type = ContentTypeOf(file.get(), request.Target, &failure);
        if (type.empty())
            return failure.Code != 0 || !failure.Text.empty() ? failure
                                                              : TShellResult::NoAssociation();
        program = DefaultProgramForType(type);
    }
    if (!program)
        return TShellResult::NoAssociation();

    std::optional<std::string> action;
    if (!IsDefaultVerb(request.Verb)) {
        if (G_IS_DESKTOP_APP_INFO(program.get()))
            action = FindDesktopAction(G_DESKTOP_APP_INFO(program.get()), request.Verb);
        if (!action)
            return TShellResult::NoAssociation();
    }
    const std::vector<std::string> arguments = SplitParameters(request.Parameters);
    if (action || !arguments.empty()) {
        if (!G_IS_DESKTOP_APP_INFO(program.get()))
            return TShellResult::NoAssociation();
        TShellResult failure;
        TObjectPtr<GAppInfo> derived =
            DerivedProgram(G_DESKTOP_APP_INFO(program.get()), action, arguments, failure);
        if (!derived)
            return failure;
        program = std::move(derived);
    }
    return LaunchOn(program.get(), file.get(), request.Target);
}

std::vector<TShellProgram> TGioShell::ProgramsFor(const std::string& path) {
    TObjectPtr<GFile> file = FileOf(path);
    const std::string type = ContentTypeOf(file.get(), path, nullptr);
    std::vector<TShellProgram> programs;
    if (type.empty())
        return programs;
    const auto add = [&programs](GList* list, bool recommended) {
        for (GList* node = list; node; node = node->next) {
            auto* program = static_cast<GAppInfo*>(node->data);
            const char* id = g_app_info_get_id(program);
            if (!id)
                continue;
            bool known = false;
            for (const TShellProgram& p : programs)
                known = known || p.Id == id;
            const char* name = g_app_info_get_display_name(program);
            if (!known)
                programs.push_back({id, name ? name : id, recommended});
        }
        g_list_free_full(list, g_object_unref);
    };
    add(g_app_info_get_recommended_for_type(type.c_str()), true);
    add(g_app_info_get_all_for_type(type.c_str()), false);
    // As on the desktop the disc was made for, any other program may be tried on the file.
    GList* others = nullptr;
    for (GList* node = g_app_info_get_all(); node; node = g_list_delete_link(node, node)) {
        auto* program = static_cast<GAppInfo*>(node->data);
        if (g_app_info_should_show(program))
            others = g_list_prepend(others, program);
        else
            g_object_unref(program);
    }
    add(g_list_reverse(others), false);
    return programs;
}

TShellResult TGioShell::Launch(const std::string& programId, const std::string& path) {
    TObjectPtr<GDesktopAppInfo> program(g_desktop_app_info_new(programId.c_str()));
    if (!program)
        return TShellResult::FromErrno(ENOENT);
    TObjectPtr<GFile> file = FileOf(path);
    return LaunchOn(G_APP_INFO(program.get()), file.get(), path);
}

} // namespace lumora
