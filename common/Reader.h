/* The reader library boundary: what both programs, the library and the tests share.
   A plain C ABI: fixed-width types, packed records, functions bound by name. */
#ifndef READER_H
#define READER_H

#include <stdint.h>

#if defined(_WIN32)
#define READER_API __stdcall
#else
#define READER_API
#endif

#if defined(__GNUC__) && !defined(_WIN32)
#define READER_EXPORT __attribute__((visibility("default")))
#else
#define READER_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t ReaderHandle;   /* 0 never names an open link */
typedef uint16_t ReaderStatus;   /* 0 success, anything else failure */
typedef uint8_t PortType;        /* 1 serial COMn, 2 TCP/IP, 3 USB */
typedef uint8_t StationNumber;   /* 1..10 one station, 255 any station */
typedef uint8_t BaudCode;        /* serial rate after the next reset, see reader/PROTOCOL.md */
typedef uint8_t TagType;         /* 1 ISO 18000-6B, 4 Gen2 EPC, 6 Gen2 TID */
typedef uint8_t MemoryBank;      /* 1 EPC, 2 TID, 3 USER */

enum {
    PORT_SERIAL = 1,
    PORT_TCPIP = 2,
    PORT_USB = 3
};

enum {
    TAG_ISO18000_6B = 1,
    TAG_GEN2_EPC = 4,
    TAG_GEN2_TID = 6
};

enum {
    STATION_ANY = 255
};

/* Failure codes. Callers only ever test for 0; the codes exist for the trace. */
enum {
    READER_OK = 0,
    READER_ERR_HANDLE = 1,      /* 0, unknown or closed handle */
    READER_ERR_ARGUMENT = 2,    /* null pointer or a value outside the call's range */
    READER_ERR_OPEN = 3,        /* the link could not be opened */
    READER_ERR_TIMEOUT = 4,     /* no complete reply within the time-out */
    READER_ERR_IO = 5,          /* the link broke while sending or receiving */
    READER_ERR_FRAME = 6,       /* bad CRC or malformed reply */
    READER_ERR_STATION = 7,     /* reply from another station */
    READER_ERR_TOO_LARGE = 8,   /* reply holds more than the caller's buffer */
    READER_ERR_REFUSED = 9,     /* address refused by READER_LOOPBACK_ONLY */
    READER_ERR_DEVICE = 0x100   /* the reader answered with error code (status & 0xFF) */
};

#define READER_MAX_TAGS 100
#define READER_MAX_ID_BYTES 30
#define READER_GEN2_READ_BYTES 128

typedef struct VersionRecord {
    uint8_t bytes[4];
} VersionRecord;

#pragma pack(push, 1)
typedef struct TagRecord {
    uint8_t type;      /* TagType of the sighting */
    uint8_t antenna;   /* antenna 1..4 */
    uint8_t idLength;  /* valid ID bytes, at most 30 */
    uint8_t id[READER_MAX_ID_BYTES];
} TagRecord;

typedef struct ContentListRecord {
    uint8_t flags;      /* bit 0 EPC, bit 1 TID, bit 2 USER */
    uint8_t epcWords;
    uint8_t tidWords;
    uint8_t userWords;
    uint8_t epc[30];
    uint8_t tid[12];
    uint8_t user[64];
} ContentListRecord;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(VersionRecord) == 4, "VersionRecord is 4 bytes");
static_assert(sizeof(TagRecord) == 33, "TagRecord is a packed 33-byte record");
static_assert(sizeof(ContentListRecord) == 110, "ContentListRecord is 110 bytes");
#else
_Static_assert(sizeof(VersionRecord) == 4, "VersionRecord is 4 bytes");
_Static_assert(sizeof(TagRecord) == 33, "TagRecord is a packed 33-byte record");
_Static_assert(sizeof(ContentListRecord) == 110, "ContentListRecord is 110 bytes");
#endif

/* Link */
READER_EXPORT ReaderStatus READER_API SelectStation(StationNumber station);
READER_EXPORT ReaderStatus READER_API OpenReader(ReaderHandle *handle, PortType portType, const char *port);
READER_EXPORT ReaderStatus READER_API StopRFwork(ReaderHandle handle);
READER_EXPORT ReaderStatus READER_API GetFirmwareVersion(ReaderHandle handle, VersionRecord *version);
READER_EXPORT ReaderStatus READER_API GetSdkVersion(ReaderHandle handle, VersionRecord *version);
READER_EXPORT ReaderStatus READER_API CloseReader(ReaderHandle handle);
READER_EXPORT ReaderStatus READER_API SetBaudRate(ReaderHandle handle, BaudCode code);
READER_EXPORT ReaderStatus READER_API ResetReader(ReaderHandle handle);

/* Identification: count and records are written only on success; never more than 100 records. */
READER_EXPORT ReaderStatus READER_API IdentifySingleTagEx(ReaderHandle handle, TagType type, uint8_t *count,
                                                          TagRecord *records);
READER_EXPORT ReaderStatus READER_API IdentifyMultipleTagEx(ReaderHandle handle, TagType type, uint8_t *count,
                                                            TagRecord *records);
READER_EXPORT ReaderStatus READER_API IdentifySingleTagVarEx(ReaderHandle handle, TagType type, uint8_t words,
                                                             uint8_t *count, TagRecord *records);
READER_EXPORT ReaderStatus READER_API IdentifyMultipleTagVarEx(ReaderHandle handle, TagType type, uint8_t words,
                                                               uint8_t *count, TagRecord *records);

/* Parameter memory */
READER_EXPORT ReaderStatus READER_API GetParameter(ReaderHandle handle, uint32_t address, uint8_t length,
                                                   uint8_t *buffer);
READER_EXPORT ReaderStatus READER_API SetParameter(ReaderHandle handle, uint32_t address, uint8_t length,
                                                   const uint8_t *buffer);

/* Gen2 memory. The last three arguments are the Gen2 call tail: 1, 0 and a 12-byte scratch area. */
READER_EXPORT ReaderStatus READER_API Gen2ReadTagWithEpc(ReaderHandle handle, uint32_t password, MemoryBank bank,
                                                         uint8_t wordAddress, uint8_t wordCount, uint8_t *data,
                                                         uint8_t tail1, uint8_t tail0, uint8_t *scratch);
READER_EXPORT ReaderStatus READER_API Gen2WriteTagWithEpc(ReaderHandle handle, uint32_t password, MemoryBank bank,
                                                          uint8_t wordAddress, uint8_t wordCount,
                                                          const uint8_t *data, uint8_t tail1, uint8_t tail0,
                                                          uint8_t *scratch);
READER_EXPORT ReaderStatus READER_API Gen2TagContentList(ReaderHandle handle, ContentListRecord *record);
READER_EXPORT ReaderStatus READER_API InitGen2Tag(ReaderHandle handle, uint8_t epcWords);

/* Gen2 security */

/* ISO 18000-6B memory */

/* Off-line records, relays, clock */
/* Off-line mode on (1) or off (0); the reader keeps it in its parameter memory (address 87). */
READER_EXPORT ReaderStatus READER_API SetOLEnable(ReaderHandle handle, uint8_t enable);

/* ID-match list */
#define READER_MAX_IDM_RECORDS 2001
#define READER_IDENTIFY_ONE_BYTES 100

/* Reads the reader's ID-match list, a part per call.
   more, in: 2 continues the upload this handle left unfinished (the value a call leaves while
   records remain); any other value starts at the list's first record.
   more, out: 0 when this call delivered the list's last record (or the list is empty), 2 when more
   records follow.
   count, in: the most records this call may deliver (1 or more; values above 2001 count as 2001).
   count, out: the records delivered, written to records[0..count-1]: type, antenna 0, ID length
   (8 for types 1 and 6, 12 for any other type), the ID bytes, zeros after them.
   A failure writes no record and sets count and more to 0; the next call starts afresh. */
READER_EXPORT ReaderStatus READER_API GetIdmData(ReaderHandle handle, uint8_t *more, uint32_t *count,
                                                 TagRecord *records);
/* Replaces the reader's ID-match list with count records (at most 2001; 0 empties it). mode must be
   1; idLength (8 or 12) is kept by the reader as the list's ID length. Of each record only the type
   and its ID bytes (8 for types 1 and 6, 12 for any other type) are read. The reader takes the new
   list whole or not at all: a failed call leaves its old list. */
READER_EXPORT ReaderStatus READER_API SetIdmData(ReaderHandle handle, uint8_t mode, uint8_t idLength,
                                                 uint32_t count, const TagRecord *records);
/* Identifies the first tag of type (1, 4 or 6) in the field. On success id[0..] holds its ID and
   the rest of the 100 bytes are zeros; a failure writes nothing. */
READER_EXPORT ReaderStatus READER_API IdentifySingleTag(ReaderHandle handle, TagType type, uint8_t *id);

#ifdef __cplusplus
}
#endif

#endif
