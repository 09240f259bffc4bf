/* A plain C client of the library: built as C11 against Reader.h alone, it runs the link sequence
   against the address given and exits 0 when every step answers as it should. */
#include <stdio.h>
#include <string.h>

#include "Reader.h"

static int failures = 0;

static void Expect(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "abi_check: %s\n", what);
        ++failures;
    }
}

int main(int argc, char **argv) {
    ReaderHandle handle = 0;
    VersionRecord version;
    if (argc != 2) return 2;
    Expect(SelectStation(STATION_ANY) == 0, "SelectStation");
    Expect(OpenReader(&handle, PORT_TCPIP, argv[1]) == 0, "OpenReader");
    Expect(StopRFwork(handle) == 0, "StopRFwork");
    memset(&version, 0, sizeof version);
    Expect(GetFirmwareVersion(handle, &version) == 0 && version.bytes[0] != 0, "GetFirmwareVersion");
    printf("firmware %u.%u.%u.%u\n", version.bytes[0], version.bytes[1], version.bytes[2], version.bytes[3]);
    Expect(GetSdkVersion(handle, &version) == 0 && version.bytes[0] == 1, "GetSdkVersion");
    printf("sdk %u.%u.%u.%u\n", version.bytes[0], version.bytes[1], version.bytes[2], version.bytes[3]);
    Expect(CloseReader(handle) == 0, "CloseReader");
    Expect(StopRFwork(handle) != 0, "StopRFwork on the closed handle");
    Expect(CloseReader(handle) != 0, "CloseReader on the closed handle");
    return failures ? 1 : 0;
}
