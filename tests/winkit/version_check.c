/*
 * Reads the version resource of a DLL as Windows' Explorer does and checks
 * it against the project version: the fixed file and product versions, the
 * version strings, and a description that names the build.
 *   version_check <DLL> <word the description must contain>
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>

/* Mismatches are counted rather than ending the run, so one run reports them all and main derives
   the exit code from the total. */
static int failures;

static void check(int ok, const char* what, const char* got) {
    if (!ok) {
        printf("FAILED: %s (%s)\n", what, got ? got : "missing");
        ++failures;
    }
}

/* Looks the name up in the US English, Unicode string table only. The result points into `data`,
   so it lives as long as that buffer; a missing or empty entry gives NULL. */
static const char* string_value(const void* data, const char* name) {
    char path[128];
    snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", name);
    void* value = NULL;
    UINT size = 0;
    return VerQueryValueA(data, path, &value, &size) && size > 0 ? (const char*)value : NULL;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        printf("usage: version_check DLL WORD\n");
        return 2;
    }
    static char data[16384];
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    /* A resource larger than the buffer is reported like a missing one. */
    if (size == 0 || size > sizeof data || !GetFileVersionInfoA(argv[1], 0, size, data)) {
        printf("FAILED: %s has no version resource\n", argv[1]);
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT fixed_size = 0;
    /* Major goes in the high word, minor in the low: version 2.5 gives 0x00020005. The lower half
       of the file version is not compared. */
    const DWORD ms = ((DWORD)KMC_VERSION_MAJOR << 16) | KMC_VERSION_MINOR;
    /* The order matters: `fixed` may be dereferenced only after the query succeeded. A failure
       prints the expected version, not the one found. */
    check(VerQueryValueA(data, "\\", (void**)&fixed, &fixed_size) && fixed != NULL &&
              fixed->dwSignature == 0xFEEF04BD && fixed->dwFileVersionMS == ms &&
              fixed->dwProductVersionMS == ms && fixed->dwFileType == VFT_DLL,
          "fixed file information", KMC_VERSION);
    const char* file_version = string_value(data, "FileVersion");
    /* The pointer test keeps strcmp away from NULL; check then prints "missing". */
    check(file_version && strcmp(file_version, KMC_VERSION) == 0, "FileVersion", file_version);
    const char* product_version = string_value(data, "ProductVersion");
    check(product_version && strcmp(product_version, KMC_VERSION) == 0, "ProductVersion",
          product_version);
    const char* name = string_value(data, "OriginalFilename");
    check(name && strcmp(name, "KMC2615.dll") == 0, "OriginalFilename", name);
    const char* description = string_value(data, "FileDescription");
    check(description && strstr(description, argv[2]) != NULL, "FileDescription", description);
    printf("%s: version %s, \"%s\": %s\n", argv[1], file_version ? file_version : "?",
           description ? description : "?", failures == 0 ? "as expected" : "wrong");
    return failures == 0 ? 0 : 1;
}
