/*
 * Turns enhanced and Windows metafile bytes into SVG text. MetafileToSvg refuses input over the
 * size cap, tells the kind from the header with MetafileKindOf, and runs its own header and record
 * checks before handing a copy of the bytes to emf2svg or libwmf; the SVG result is capped too.
 * MetafileToSvgIsolated repeats the cheap checks, then forks a child that runs MetafileToSvg under
 * CPU and address-space limits and sends back a one-byte tag and its text over a pipe. The parent
 * reads that pipe against a wall-clock deadline and a size cap, and kills the child when either is
 * passed. Both paths report through TMetafileSvg, with Svg filled on success and Error filled
 * otherwise.
 */
#include "support/MetafileSvg.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <emf2svg.h>
#include <fcntl.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <uemf_safe.h>
#include <unistd.h>
#include <vector>

namespace lumora {

namespace {

// Little-endian 32-bit read at offset at. Past the end of the bytes it gives 0 rather than
// failing, so a short buffer reads as zero fields: a 3-byte buffer gives kind 0 in MetafileKindOf
// and falls through to None.
std::uint32_t ReadLe32(std::string_view bytes, std::size_t at) {
    if (bytes.size() < at + 4)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    // The top byte is widened to 32 bits before the shift by 24, because an int-promoted byte of
    // 0x80 or more shifted that far would overflow a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t ReadLe16(std::string_view bytes, std::size_t at) {
    if (bytes.size() < at + 2)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// An empty Svg with the reason in Error, the shape every refusal in this file returns.
TMetafileSvg Failure(std::string text) {
    return {{}, std::move(text)};
}

// The converter trusts the header's own sizes: the header record must lie in the file, the file
// must be as long as the header says, and the description must lie in the header record.
bool EnhancedHeaderFitsTheFile(std::string_view bytes) {
    // Every header field read below, up to the description offset at 68, lies inside a header of
    // at least this many bytes.
    constexpr std::uint64_t kMinHeaderBytes = 88;
    const std::uint64_t headerBytes = ReadLe32(bytes, 4);
    const std::uint64_t fileBytes = ReadLe32(bytes, 48);
    // The sizes are held in 64 bits, so neither these comparisons nor descriptionAt + 2 *
    // descriptionChars below can wrap.
    if (headerBytes < kMinHeaderBytes || headerBytes % 4 != 0 || headerBytes > bytes.size() ||
        fileBytes < headerBytes || fileBytes > bytes.size())
        return false;
    const std::uint64_t descriptionChars = ReadLe32(bytes, 64);
    const std::uint64_t descriptionAt = ReadLe32(bytes, 68);
    // Both fields zero means there is no description. Otherwise both must be set and the UTF-16
    // text, two bytes a character, must end inside the header: at 88 with 10 characters it ends at
    // 108, so headerBytes must be at least 108.
    if (descriptionChars != 0 || descriptionAt != 0) {
        if (descriptionChars == 0 || descriptionAt < kMinHeaderBytes ||
            descriptionAt + 2 * descriptionChars > headerBytes)
            return false;
    }
    return true;
}

// Nor does it check that a record is as long as its kind needs or that the sizes and offsets
// inside it stay inside it: every record up to EMR_EOF must lie in the file and pass the
// format library's own check of its insides.
bool EnhancedRecordsAreSafe(std::string_view bytes) {
    constexpr std::uint32_t kEmrEof = 14;
    const std::uint64_t end = ReadLe32(bytes, 48); // checked against the file's size before
    std::uint64_t at = 0;
    // The walk starts at 0, so the header record is the first record checked. A 108-byte header
    // followed by a 20-byte record of kind 14 passes at 0, then returns true at 108.
    while (at + 8 <= end) {
        const std::uint32_t kind = ReadLe32(bytes, at);
        const std::uint64_t size = ReadLe32(bytes, at + 4);
        // A record must be at least as long as its kind and size fields, keep 4-byte alignment,
        // and end inside the length the header declared.
        if (size < 8 || size % 4 != 0 || at + size > end)
            return false;
        if (!U_emf_record_safe(bytes.data() + at))
            return false;
        if (kind == kEmrEof)
            return true;
        at += size;
    }
    return false; // no EMR_EOF
}

TMetafileSvg EnhancedToSvg(std::string_view bytes) {
    if (!EnhancedHeaderFitsTheFile(bytes))
        return Failure("the enhanced metafile's header does not fit the file");
    if (!EnhancedRecordsAreSafe(bytes))
        return Failure("the enhanced metafile has a damaged record");
    // The converter takes a non-const char*, so it gets a copy and the caller's bytes stay
    // untouched.
    std::vector<char> contents(bytes.begin(), bytes.end()); // the converter takes a char*
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.verbose = false;
    options.emfplus = false; // the EMF records every EMF+ file also carries are drawn
    options.svgDelimiter = true;
    char* out = nullptr;
    std::size_t outLength = 0;
    // emf2svg allocates out itself. The std::free after the result is built releases it on every
    // branch, and is a no-op when out stayed null.
    const int ok = emf2svg(contents.data(), contents.size(), &out, &outLength, &options);
    TMetafileSvg result;
    // A reported success with no output or an empty output still counts as a failure.
    if (!ok || !out || outLength == 0)
        result.Error = "the enhanced metafile does not convert";
    else if (outLength > kMaxMetafileSvgBytes)
        result.Error = "the enhanced metafile gives too large a picture";
    else
        result.Svg.assign(out, outLength);
    std::free(out);
    return result;
}

// The reader sizes its record buffer from the header's largest record without checking it
// against the file: a header that claims more than the file holds is refused here.
bool WindowsHeaderFitsTheFile(std::string_view bytes) {
    constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
    // A placeable header puts 22 bytes in front of the standard 18-byte header; without the key
    // the standard header starts at 0.
    const std::size_t start = ReadLe32(bytes, 0) == kPlaceableKey ? 22 : 0;
    constexpr std::size_t kHeaderBytes = 18;
    if (bytes.size() < start + kHeaderBytes)
        return false;
    const std::size_t records = bytes.size() - start - kHeaderBytes;
    const std::uint32_t maxRecordWords = ReadLe32(bytes, start + 12);
    // The largest record is counted in 16-bit words and must fit in the bytes after the header.
    // With 100 such bytes the limit is 50 words, so a header claiming 60 is refused; below 3 words
    // no record could hold its size and function fields.
    return maxRecordWords >= 3 && maxRecordWords <= records / 2;
}

TMetafileSvg WindowsToSvg(std::string_view bytes) {
    if (!WindowsHeaderFitsTheFile(bytes))
        return Failure("the Windows metafile's header does not fit the file");
    wmfAPI_Options apiOptions{};
    apiOptions.function = wmf_svg_function;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI* api = nullptr;
    // Creation can fail yet leave an api behind, so it is destroyed before returning.
    if (wmf_api_create(&api, flags, &apiOptions) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return Failure("the Windows metafile reader does not start");
    }
    // wmf_mem_open takes a non-const buffer, so the reader gets its own copy.
    std::vector<unsigned char> contents(bytes.begin(), bytes.end());
    TMetafileSvg result;
    wmfD_Rect box{};
    // The scan pass fills box with the picture's bounds, which the SVG device and wmf_play both
    // need before anything is drawn.
    if (wmf_mem_open(api, contents.data(), static_cast<long>(contents.size())) != wmf_E_None ||
        wmf_scan(api, 0, &box) != wmf_E_None) {
        wmf_api_destroy(api);
        return Failure("the Windows metafile does not decode");
    }
    wmf_svg_t* device = WMF_SVG_GetData(api);
    device->out = wmf_stream_create(api, nullptr); // in memory
    device->Description = const_cast<char*>("picture");
    device->bbox = box;
    device->flags |= WMF_SVG_INLINE_IMAGES;
    unsigned int width = 0;
    unsigned int height = 0;
    // The output size is asked for at 96 dots per inch on both axes. A missing stream, a zero side
    // or a side over kMaxSide ends the conversion before it plays.
    wmf_display_size(api, &width, &height, 96, 96);
    constexpr unsigned int kMaxSide = 16384;
    if (!device->out || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        wmf_api_destroy(api);
        return Failure("the Windows metafile has no usable size");
    }
    device->width = width;
    device->height = height;
    const wmf_error_t played = wmf_play(api, 0, &box);
    char* svg = nullptr;
    unsigned long length = 0;
    // Destroying the in-memory stream hands over the SVG text and its length. It runs whatever
    // wmf_play returned, and out is cleared because the stream no longer exists.
    wmf_stream_destroy(api, device->out, &svg, &length);
    device->out = nullptr;
    if (played != wmf_E_None || !svg || length == 0)
        result.Error = "the Windows metafile does not decode";
    else if (length > kMaxMetafileSvgBytes)
        result.Error = "the Windows metafile gives too large a picture";
    else
        result.Svg.assign(svg, length);
    wmf_api_destroy(api); // frees what the reader allocated, the SVG text too
    return result;
}

// Loops over partial writes and retries writes cut short by a signal (EINTR); any other error, or
// a write of zero bytes, gives false.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
// GCC signals AddressSanitizer with __SANITIZE_ADDRESS__, Clang with
// __has_feature(address_sanitizer); everywhere else the flag is false.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The child: converts, writes "S" and the SVG or "E" and the error, and ends without running
// the parent's exit handlers.
[[noreturn]] void ConvertInChild(std::string_view bytes, int out,
                                 std::chrono::milliseconds timeLimit) {
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) { // the converters' own complaints are not ours to show
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    // The CPU limit is the time limit in whole seconds plus two, so 5000 ms gives 7 s, and the
    // kernel also ends a child that keeps spinning on the CPU.
    const rlim_t seconds = static_cast<rlim_t>(timeLimit.count() / 1000 + 2);
    const rlimit cpu{seconds, seconds};
    setrlimit(RLIMIT_CPU, &cpu);
    if (!kAddressSanitizer) { // the sanitizer reserves far more address space than it uses
        constexpr rlim_t kMaxMemory = rlim_t{1} << 30;
        const rlimit memory{kMaxMemory, kMaxMemory};
        setrlimit(RLIMIT_AS, &memory);
    }
    // The child runs the full in-process conversion, so the size and kind checks run again here.
    const TMetafileSvg result = MetafileToSvg(bytes);
    const bool ok = result.Error.empty();
    const std::string& text = ok ? result.Svg : result.Error;
    // The tag byte goes first, and the parent reads its reply from that one byte: "S" means the
    // rest is SVG, "E" means it is an error message.
    const bool written =
        WriteAll(out, ok ? "S" : "E", 1) && WriteAll(out, text.data(), text.size());
    // A failed write to the pipe gives exit status 1, which the parent treats as a converter
    // failure.
    _exit(written ? 0 : 1);
}

} // namespace

// The enhanced form is record type 1 at offset 0 with the signature at 40. The placeable form
// needs room for its 22-byte prefix and the 18-byte standard header. The plain form is recognised
// by its type, its header size and its version.
TMetafileKind MetafileKindOf(std::string_view bytes) {
    constexpr std::uint32_t kEmrHeader = 1;
    constexpr std::uint32_t kEmfSignature = 0x464D4520; // " EMF"
    constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
    if (ReadLe32(bytes, 0) == kEmrHeader && ReadLe32(bytes, 40) == kEmfSignature)
        return TMetafileKind::Enhanced;
    if (ReadLe32(bytes, 0) == kPlaceableKey && bytes.size() >= 22 + 18)
        return TMetafileKind::Windows;
    // The plain header: memory or disk metafile, a header of 9 words, version 1.0 or 3.0.
    const std::uint16_t type = ReadLe16(bytes, 0);
    const std::uint16_t version = ReadLe16(bytes, 4);
    if ((type == 1 || type == 2) && ReadLe16(bytes, 2) == 9 &&
        (version == 0x0100 || version == 0x0300) && bytes.size() >= 18)
        return TMetafileKind::Windows;
    return TMetafileKind::None;
}

TMetafileSvg MetafileToSvg(std::string_view bytes) {
    // The cap is checked before any header is read; 16u << 20 is the 16 MiB named in the message.
    if (bytes.size() > kMaxMetafileBytes)
        return Failure("the metafile is larger than 16 MiB");
    switch (MetafileKindOf(bytes)) {
    case TMetafileKind::Enhanced:
        return EnhancedToSvg(bytes);
    case TMetafileKind::Windows:
        return WindowsToSvg(bytes);
    case TMetafileKind::None:
        break;
    }
    return Failure("not a metafile");
}

TMetafileSvg MetafileToSvgIsolated(std::string_view bytes, std::chrono::milliseconds timeLimit) {
    if (bytes.size() > kMaxMetafileBytes)
        return Failure("the metafile is larger than 16 MiB");
    // The cheap checks run in the parent, so input that is plainly too large or not a metafile
    // never costs a fork.
    if (MetafileKindOf(bytes) == TMetafileKind::None)
        return Failure("not a metafile");
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of any program this process later executes; fork still
    // hands them to the child.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return Failure(std::string("cannot start the converter: ") + std::strerror(errno));
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        return Failure(std::string("cannot start the converter: ") + std::strerror(error));
    }
    // The child closes its copy of the read end and never returns from ConvertInChild.
    if (pid == 0) {
        close(fds[0]);
        ConvertInChild(bytes, fds[1], timeLimit);
    }
    // The parent must drop its write end; otherwise read would never see end of file after the
    // child exits, and the loop would run until the deadline.
    close(fds[1]);
    std::string reply;
    bool tooLong = false;
    bool late = false;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The remaining time is recomputed on each pass, so retries after EINTR and many partial
        // reads all share one budget.
        if (left.count() <= 0) {
            late = true;
            break;
        }
        pollfd wait{fds[0], POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero from poll is the timeout and marks the reply late. Any other poll error ends the
        // loop without that mark, and the child is then judged by its exit status.
        if (ready <= 0) {
            late = ready == 0;
            break;
        }
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // The cap is the SVG limit plus one byte for the tag, so a reply of exactly
        // kMaxMetafileSvgBytes of SVG is still accepted.
        if (reply.size() + static_cast<std::size_t>(n) > kMaxMetafileSvgBytes + 1) {
            tooLong = true;
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    // The child is killed only when the parent stopped reading early, so the wait below does not
    // block on a child that is still converting.
    if (late || tooLong)
        kill(pid, SIGKILL);
    int status = 0;
    // Retries the wait after EINTR; reaping the child leaves no zombie behind.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (late)
        return Failure("the metafile takes too long to convert");
    if (tooLong)
        return Failure("the metafile gives too large a picture");
    // A signal, such as the CPU limit, SIGKILL or a crash, a nonzero exit or an empty reply all
    // give the same generic failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.empty())
        return Failure("the metafile converter failed on this file");
    if (reply[0] == 'E')
        return Failure(reply.substr(1));
    // The tag byte is dropped; the rest is the SVG text.
    return {reply.substr(1), {}};
}

} // namespace lumora
