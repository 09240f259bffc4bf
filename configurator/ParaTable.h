// The reader's parameter memory as the configurator uses it: one constant per address, with the
// number of bytes read and written there. Numbers of several bytes are big-endian. The pages
// that own an entry give its encoding.
#pragma once

#include <cstdint>

struct ParaEntry {
    uint32_t Address;
    uint8_t Length;
};

// Communication Port
inline constexpr ParaEntry ParaClientMode{0x03, 1};
inline constexpr ParaEntry ParaDhcp{0x04, 1};
inline constexpr ParaEntry ParaMacAddress{0x06, 6};
inline constexpr ParaEntry ParaIpAddress{0x0C, 4};
inline constexpr ParaEntry ParaSubnetMask{0x10, 4};
inline constexpr ParaEntry ParaGateway{0x14, 4};
inline constexpr ParaEntry ParaPortNumber{0x18, 2};
inline constexpr ParaEntry ParaClientIpAddress{0x1A, 4};
inline constexpr ParaEntry ParaClientPortNumber{0x1E, 2};

// Frame Format (and the TID length of Supported Protocol)
inline constexpr ParaEntry ParaOutputFormat{0x40, 1};
inline constexpr ParaEntry ParaOutputStartLength{0x41, 1};
inline constexpr ParaEntry ParaTidLength{0x42, 1};
inline constexpr ParaEntry ParaOutputMode{0x44, 1};
inline constexpr ParaEntry ParaOutputInterval{0x45, 2};
inline constexpr ParaEntry ParaOutputFrameFlag{0x47, 1};
// The two codes are read as 4 bytes and written with as many bytes as were typed.
inline constexpr ParaEntry ParaPreambleCode{0x48, 4};
inline constexpr ParaEntry ParaEndCode{0x4C, 4};

// Frequency
inline constexpr ParaEntry ParaStartFrequency{0x50, 2};
inline constexpr ParaEntry ParaFrequencyInterval{0x52, 1};
inline constexpr ParaEntry ParaFrequencyPoints{0x53, 1};

// Other Function
inline constexpr ParaEntry ParaOffLineInterval{0x54, 2};
// Read only here: the off-line switch is written through SetOLEnable.
inline constexpr ParaEntry ParaOffLineEnable{0x57, 1};

inline constexpr ParaEntry ParaProtocol{0x62, 1};
inline constexpr ParaEntry ParaReaderNumber{0x64, 1};
inline constexpr ParaEntry ParaBuzzer{0x65, 1};

// Work Mode
inline constexpr ParaEntry ParaWorkMode{0x80, 1};
inline constexpr ParaEntry ParaTimerInterval{0x81, 1};

inline constexpr ParaEntry ParaOutputPort{0x82, 1};

// RS-485 and Wiegand
inline constexpr ParaEntry ParaRs485BaudRate{0x83, 1};
inline constexpr ParaEntry ParaRs485Protocol{0x84, 1};
inline constexpr ParaEntry ParaAckTransfer{0x85, 1};
inline constexpr ParaEntry ParaRs485TransferMode{0x86, 1};
inline constexpr ParaEntry ParaWiegandProtocol{0x87, 1};
inline constexpr ParaEntry ParaWiegandPulseWidth{0x88, 1};
inline constexpr ParaEntry ParaWiegandPulsePeriod{0x89, 1};
inline constexpr ParaEntry ParaWiegandInterval{0x8B, 1};
inline constexpr ParaEntry ParaIdBuffered{0x8C, 1};

inline constexpr ParaEntry ParaPreCompare{0x8D, 1};
inline constexpr ParaEntry ParaSynchronization{0x8E, 1};
inline constexpr ParaEntry ParaTrigger{0x91, 1};
inline constexpr ParaEntry ParaTriggerDelay{0x92, 1};
inline constexpr ParaEntry ParaFlushTimeEnable{0x93, 1};
inline constexpr ParaEntry ParaFlushTime{0x94, 2};
inline constexpr ParaEntry ParaIdentificationMode{0x96, 1};

// Antenna Power
inline constexpr ParaEntry ParaWorkAntenna{0x99, 1};
inline constexpr ParaEntry ParaAntennaCheck{0x9A, 1};

// I/O Parameter (relays 1 and 2)
inline constexpr ParaEntry ParaRelay1Delay{0x9B, 1};
inline constexpr ParaEntry ParaRelay2Delay{0x9C, 1};

// Frequency hopping
inline constexpr ParaEntry ParaFixedChannel{0xA0, 1};
inline constexpr ParaEntry ParaHopInterval{0xA1, 1};
inline constexpr ParaEntry ParaHopChannels{0xA2, 7};

// ID feature match; the value is read as 6 bytes and written with as many bytes as were typed.
inline constexpr ParaEntry ParaIdfEnable{0xB2, 1};
inline constexpr ParaEntry ParaIdfLength{0xB3, 1};
inline constexpr ParaEntry ParaIdfValue{0xB4, 6};

// I/O Parameter
inline constexpr ParaEntry ParaIdMatchInterval{0xBA, 1};
inline constexpr ParaEntry ParaIdMatch{0xBB, 1};
inline constexpr ParaEntry ParaRelayAutoOn{0xBC, 1};
inline constexpr ParaEntry ParaRelayAutoOff{0xBD, 1};
inline constexpr ParaEntry ParaRelay3Delay{0xBE, 1};
inline constexpr ParaEntry ParaRelay4Delay{0xBF, 1};

// Channel power
inline constexpr ParaEntry ParaChannel1Power{0xC0, 1};
inline constexpr ParaEntry ParaChannel2Power{0xD0, 1};
inline constexpr ParaEntry ParaChannel3Power{0xE0, 1};
inline constexpr ParaEntry ParaChannel4Power{0xF0, 1};
