// libxlsxwriter packs workbooks with minizip, and QuaZip (the server's archives, loaded in the
// same process as the embedded server) exports the same zip function names with another I/O
// layer and other internal structures. The loader binds every call of such a name to the
// first library that defines it, so one of the two always got the other's functions: QuaZip's
// `zipOpen` took libxlsxwriter's file name for a QIODevice and crashed every export. This
// library is loaded before both and defines those names itself: each call goes on to the
// function of the library that the caller belongs to, QuaZip's for QuaZip, minizip's for
// minizip and libxlsxwriter. Linux on x86-64 only; elsewhere the names stay unbridged.
#if defined(__linux__) && defined(__x86_64__)

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iterator>

namespace {

// The names that minizip and libxlsxwriter call through the loader and QuaZip exports too.
constexpr const char *bridgedNames[] = {
    "LoadCentralDirectoryRecord",                  // 0
    "Write_EndOfCentralDirectoryRecord",           // 1
    "Write_GlobalComment",                         // 2
    "Write_LocalFileHeader",                       // 3
    "Write_Zip64EndOfCentralDirectoryLocator",     // 4
    "Write_Zip64EndOfCentralDirectoryRecord",      // 5
    "call_zopen64",                                // 6
    "call_zseek64",                                // 7
    "call_ztell64",                                // 8
    "fill_zlib_filefunc64_32_def_from_filefunc32", // 9
    "unzCloseCurrentFile",                         // 10
    "unzGetCurrentFileInfo64",                     // 11
    "unzGetFilePos64",                             // 12
    "unzGetOffset64",                              // 13
    "unzGoToFilePos64",                            // 14
    "unzGoToFirstFile",                            // 15
    "unzGoToNextFile",                             // 16
    "unzOpenCurrentFile3",                         // 17
    "unzSetOffset64",                              // 18
    "unzStringFileNameCompare",                    // 19
    "zipClose",                                    // 20
    "zipCloseFileInZip",                           // 21
    "zipCloseFileInZipRaw",                        // 22
    "zipCloseFileInZipRaw64",                      // 23
    "zipOpen",                                     // 24
    "zipOpen3",                                    // 25
    "zipOpenNewFileInZip4_64",                     // 26
    "zipWriteInFileInZip",                         // 27
};
constexpr int bridgedCount = int(std::size(bridgedNames));

// [0] minizip's functions, [1] QuaZip's, found on first use.
std::atomic<void *> targets[2][bridgedCount];

void *libraryHandle(bool quazip)
{
    // Both are loaded already (as libxlsxwriter's and the server's dependencies): only
    // their handles are taken.
    static void *const minizip = dlopen("libminizip.so.1", RTLD_LAZY | RTLD_NOLOAD);
    static void *const quazipLibrary = dlopen("libquazip1-qt6.so.1", RTLD_LAZY | RTLD_NOLOAD);
    return quazip ? quazipLibrary : minizip;
}

} // namespace

// The function that a call of bridged name `index` made from `caller` goes on to.
extern "C" __attribute__((visibility("hidden"))) void *tarvikZipBridgeTarget(int index,
                                                                            void *caller)
{
    Dl_info info{};
    const bool fromQuaZip = dladdr(caller, &info) != 0 && info.dli_fname != nullptr
            && std::strstr(info.dli_fname, "libquazip") != nullptr;
    std::atomic<void *> &slot = targets[fromQuaZip ? 1 : 0][index];
    void *target = slot.load(std::memory_order_acquire);
    if (target == nullptr) {
        void *handle = libraryHandle(fromQuaZip);
        // dlsym on a library's handle finds that library's own definition first.
        target = handle != nullptr ? dlsym(handle, bridgedNames[index]) : nullptr;
        if (target == nullptr) {
            std::fprintf(stderr, "zip bridge: no %s for %s\n", bridgedNames[index],
                         fromQuaZip ? "QuaZip" : "minizip");
            std::abort();
        }
        slot.store(target, std::memory_order_release);
    }
    return target;
}

// Each bridged name: keep the argument registers, ask for the target with the return address
// (the caller), restore them and jump, so the target sees the call exactly as it was made
// (stack arguments included).
#define TARVIK_ZIP_BRIDGE(index, name)                                                        \
    asm(".text\n"                                                                              \
        ".globl " #name "\n"                                                                   \
        ".type " #name ", @function\n"                                                         \
        #name ":\n"                                                                            \
        "    push %rdi\n"                                                                      \
        "    push %rsi\n"                                                                      \
        "    push %rdx\n"                                                                      \
        "    push %rcx\n"                                                                      \
        "    push %r8\n"                                                                       \
        "    push %r9\n"                                                                       \
        "    sub $8, %rsp\n"                                                                   \
        "    mov $" #index ", %edi\n"                                                          \
        "    mov 56(%rsp), %rsi\n"                                                             \
        "    call tarvikZipBridgeTarget\n"                                                     \
        "    add $8, %rsp\n"                                                                   \
        "    pop %r9\n"                                                                        \
        "    pop %r8\n"                                                                        \
        "    pop %rcx\n"                                                                       \
        "    pop %rdx\n"                                                                       \
        "    pop %rsi\n"                                                                       \
        "    pop %rdi\n"                                                                       \
        "    jmp *%rax\n"                                                                      \
        ".size " #name ", .-" #name "\n")

TARVIK_ZIP_BRIDGE(0, LoadCentralDirectoryRecord);
TARVIK_ZIP_BRIDGE(1, Write_EndOfCentralDirectoryRecord);
TARVIK_ZIP_BRIDGE(2, Write_GlobalComment);
TARVIK_ZIP_BRIDGE(3, Write_LocalFileHeader);
TARVIK_ZIP_BRIDGE(4, Write_Zip64EndOfCentralDirectoryLocator);
TARVIK_ZIP_BRIDGE(5, Write_Zip64EndOfCentralDirectoryRecord);
TARVIK_ZIP_BRIDGE(6, call_zopen64);
TARVIK_ZIP_BRIDGE(7, call_zseek64);
TARVIK_ZIP_BRIDGE(8, call_ztell64);
TARVIK_ZIP_BRIDGE(9, fill_zlib_filefunc64_32_def_from_filefunc32);
TARVIK_ZIP_BRIDGE(10, unzCloseCurrentFile);
TARVIK_ZIP_BRIDGE(11, unzGetCurrentFileInfo64);
TARVIK_ZIP_BRIDGE(12, unzGetFilePos64);
TARVIK_ZIP_BRIDGE(13, unzGetOffset64);
TARVIK_ZIP_BRIDGE(14, unzGoToFilePos64);
TARVIK_ZIP_BRIDGE(15, unzGoToFirstFile);
TARVIK_ZIP_BRIDGE(16, unzGoToNextFile);
TARVIK_ZIP_BRIDGE(17, unzOpenCurrentFile3);
TARVIK_ZIP_BRIDGE(18, unzSetOffset64);
TARVIK_ZIP_BRIDGE(19, unzStringFileNameCompare);
TARVIK_ZIP_BRIDGE(20, zipClose);
TARVIK_ZIP_BRIDGE(21, zipCloseFileInZip);
TARVIK_ZIP_BRIDGE(22, zipCloseFileInZipRaw);
TARVIK_ZIP_BRIDGE(23, zipCloseFileInZipRaw64);
TARVIK_ZIP_BRIDGE(24, zipOpen);
TARVIK_ZIP_BRIDGE(25, zipOpen3);
TARVIK_ZIP_BRIDGE(26, zipOpenNewFileInZip4_64);
TARVIK_ZIP_BRIDGE(27, zipWriteInFileInZip);

#endif
