// Placeholder until the link layer lands.
#include "Session.h"
extern "C" {
READER_EXPORT ReaderStatus READER_API SelectStation(StationNumber) { return 0; }
READER_EXPORT ReaderStatus READER_API OpenReader(ReaderHandle *, PortType, const char *) { return READER_ERR_OPEN; }
READER_EXPORT ReaderStatus READER_API StopRFwork(ReaderHandle) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API GetFirmwareVersion(ReaderHandle, VersionRecord *) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API GetSdkVersion(ReaderHandle, VersionRecord *) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API CloseReader(ReaderHandle) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API SetBaudRate(ReaderHandle, BaudCode) { return READER_ERR_HANDLE; }
READER_EXPORT ReaderStatus READER_API ResetReader(ReaderHandle) { return READER_ERR_HANDLE; }
}
