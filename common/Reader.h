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

/* Gen2 security. Passwords are 32-bit; each call but Gen2EASAlarm ends with the Gen2 call tail.
   An out-pointer is written only on success; the lock payload is read, never written. */

/* Lock areas in the order of the lock payload, and the lock actions. */
enum {
    LOCK_AREA_KILL = 0,     /* the kill password */
    LOCK_AREA_ACCESS = 1,   /* the access password */
    LOCK_AREA_EPC = 2,
    LOCK_AREA_TID = 3,
    LOCK_AREA_USER = 4,
    LOCK_AREAS = 5
};
enum {
    LOCK_MASK_ALL = 3,             /* both lock bits of an area are to be set */
    LOCK_UNLOCKED = 0,             /* writable */
    LOCK_NEVER_LOCKED = 1,         /* writable, for good */
    LOCK_LOCKED_OPEN = 2,          /* writable only with the access password */
    LOCK_FULLY_LOCKED = 3          /* never writable again; a password area is not readable either */
};

#pragma pack(push, 1)
typedef struct LockPair {
    uint8_t mask;     /* 0: the area is left as it is */
    uint8_t action;   /* LOCK_UNLOCKED .. LOCK_FULLY_LOCKED */
} LockPair;

typedef struct LockPayload {
    LockPair area[LOCK_AREAS];   /* by LOCK_AREA_* */
} LockPayload;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(LockPayload) == 10, "LockPayload is ten bytes");
#else
_Static_assert(sizeof(LockPayload) == 10, "LockPayload is ten bytes");
#endif

READER_EXPORT ReaderStatus READER_API Gen2SetAccessPassword(ReaderHandle handle, uint32_t accessPassword,
                                                            uint32_t newAccessPassword, uint8_t tail1,
                                                            uint8_t tail0, uint8_t *scratch);
READER_EXPORT ReaderStatus READER_API Gen2GetAccessPassword(ReaderHandle handle, uint32_t accessPassword,
                                                            uint32_t *value, uint8_t tail1, uint8_t tail0,
                                                            uint8_t *scratch);
READER_EXPORT ReaderStatus READER_API Gen2SetKillPassword(ReaderHandle handle, uint32_t accessPassword,
                                                          uint32_t killPassword, uint8_t tail1, uint8_t tail0,
                                                          uint8_t *scratch);
READER_EXPORT ReaderStatus READER_API Gen2GetKillPassword(ReaderHandle handle, uint32_t accessPassword,
                                                          uint32_t *value, uint8_t tail1, uint8_t tail0,
                                                          uint8_t *scratch);
/* The tag leaves the field for good; a kill password of 0 never kills. */
READER_EXPORT ReaderStatus READER_API Gen2KillTag(ReaderHandle handle, uint32_t killPassword, uint8_t tail1,
                                                  uint8_t tail0, uint8_t *scratch);
/* flag 1 sets the tag's EAS flag, 0 resets it. */
READER_EXPORT ReaderStatus READER_API Gen2ChangeEAS(ReaderHandle handle, uint32_t accessPassword, uint8_t flag,
                                                    uint8_t tail1, uint8_t tail0, uint8_t *scratch);
READER_EXPORT ReaderStatus READER_API Gen2LockTag(ReaderHandle handle, uint32_t accessPassword,
                                                  const LockPayload *payload, uint8_t tail1, uint8_t tail0,
                                                  uint8_t *scratch);
/* 0 while a tag with its EAS flag set is in the field. */
READER_EXPORT ReaderStatus READER_API Gen2EASAlarm(ReaderHandle handle);

/* ISO 18000-6B memory: byte addresses on the tag the reader singles out. Every call writes the
   8-byte UID of that tag, and a read its data, only on success. A read asks for at most 256 bytes
   and writes no more than it asked for; the write's count is at most 255. The lock kind 11 locks
   the byte for good, the one kind there is. */
#define READER_ISO_UID_BYTES 8
#define READER_ISO_READ_BYTES 256
#define READER_ISO_LOCK_BYTE 11
READER_EXPORT ReaderStatus READER_API IsoReadSingleTag(ReaderHandle handle, uint32_t address, uint32_t length,
                                                       uint8_t *uid, uint8_t *data);
READER_EXPORT ReaderStatus READER_API IsoWriteSingleTag(ReaderHandle handle, uint8_t *uid, uint32_t address,
                                                        uint8_t length, const uint8_t *data);
READER_EXPORT ReaderStatus READER_API IsoLockTag(ReaderHandle handle, uint8_t *uid, uint32_t address,
                                                 uint32_t kind);

/* Off-line records, relays, clock */
#define READER_MAX_OFFLINE_RECORDS 201   /* the most GetOLData ever writes */

#pragma pack(push, 1)
/* A date and time of the reader's clock. Little-endian; a record read from the reader may hold
   fields that form no valid date (as the reader stored them). */
typedef struct ReaderDateTime {
    uint32_t year;       /* in full, four digits */
    uint8_t month;       /* 1..12 */
    uint8_t day;         /* 1..31 */
    uint8_t hour;        /* 0..23 */
    uint8_t minute;      /* 0..59 */
    uint8_t second;      /* 0..59 */
    uint8_t reserved[3]; /* neither sent nor read; the library fills them with 0 */
} ReaderDateTime;

/* One tag the reader recorded by itself while off-line mode was on. */
typedef struct OffLineRecord {
    ReaderDateTime time; /* the reader's clock at the read */
    uint8_t type;        /* TagType */
    uint8_t idLength;    /* valid ID bytes, at most 30 */
    uint8_t id[READER_MAX_ID_BYTES];
} OffLineRecord;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ReaderDateTime) == 12, "ReaderDateTime is a packed 12-byte record");
static_assert(sizeof(OffLineRecord) == 44, "OffLineRecord is a packed 44-byte record");
#else
_Static_assert(sizeof(ReaderDateTime) == 12, "ReaderDateTime is a packed 12-byte record");
_Static_assert(sizeof(OffLineRecord) == 44, "OffLineRecord is a packed 44-byte record");
#endif

/* Off-line mode on (1) or off (0); the reader keeps it in its parameter memory (address 87). */
READER_EXPORT ReaderStatus READER_API SetOLEnable(ReaderHandle handle, uint8_t enable);
/* Takes the oldest stored records out of the reader, at most *count of them (in) and never more
   than READER_MAX_OFFLINE_RECORDS; *count (out) is the number written to records. The reader
   is told to forget them only once all have arrived. *more (may be null) becomes 1 when the
   reader still holds records, else 0. On failure *count is 0, no record is written and the
   reader keeps them all. When the reply to the forget is lost (late, cut off, damaged, the link
   gone) after the forget has been sent up to three times, the call still succeeds with the
   records received, since the reader may have forgotten them: a record may then come again with
   the next call (at worst twice), but none is ever lost. */
READER_EXPORT ReaderStatus READER_API GetOLData(ReaderHandle handle, uint8_t *more, int32_t *count,
                                                OffLineRecord *records);
/* Relays 1..4 are bits 0..3. SetRelayState switches the relays of mask to their bits in state
   and leaves the others. */
READER_EXPORT ReaderStatus READER_API SetRelayState(ReaderHandle handle, uint8_t mask, uint8_t state);
READER_EXPORT ReaderStatus READER_API GetRelayState(ReaderHandle handle, uint8_t *state);
/* The reader's clock; a field out of range is refused by the reader. */
READER_EXPORT ReaderStatus READER_API SetReaderDateTime(ReaderHandle handle, const ReaderDateTime *time);
READER_EXPORT ReaderStatus READER_API GetReaderDateTime(ReaderHandle handle, ReaderDateTime *time);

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
   A failure writes no record and sets count and more to 0; the next call starts afresh. Pages
   that do not follow on from each other, or whose list total changes, fail the call. */
READER_EXPORT ReaderStatus READER_API GetIdmData(ReaderHandle handle, uint8_t *more, uint32_t *count,
                                                 TagRecord *records);
/* Replaces the reader's ID-match list with count records (at most 2001; 0 empties it). mode must be
   1; idLength (8 or 12) is kept by the reader as the list's ID length. Of each record only the type
   and its ID bytes (8 for types 1 and 6, 12 for any other type) are read. The reader takes the new
   list whole or not at all. When the reply to the last step is lost, the call asks the reader
   whether it took the list: success when it did, READER_ERR_DEVICE | 2 when its old list stands.
   A TCP connection that the reader dropped is connected anew to ask. Only when the reader cannot
   be asked (no connection, no answer at all) may a failed call leave the reader with the new
   list. */
READER_EXPORT ReaderStatus READER_API SetIdmData(ReaderHandle handle, uint8_t mode, uint8_t idLength,
                                                 uint32_t count, const TagRecord *records);
/* Identifies the first tag of type (1, 4 or 6) in the field. On success id[0..] holds its ID and
   the rest of the 100 bytes are zeros; a failure writes nothing. */
READER_EXPORT ReaderStatus READER_API IdentifySingleTag(ReaderHandle handle, TagType type, uint8_t *id);

#ifdef __cplusplus
}
#endif

#endif
