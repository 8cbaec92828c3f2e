// The two 16-bit check values of the radio frames: CRC-16/MODBUS of the serial (LoRa,
// RS485) frames and CRC-16/KERMIT, the frame check sequence of IEEE 802.15.4 (MRF)
// frames. Pure functions; usable on any thread.
#pragma once

#include <QByteArrayView>

#include <cstdint>

// Polynomial 0xA001 (0x8005 reflected), initial value 0xFFFF, no final exclusive-or.
quint16 crc16Modbus(QByteArrayView bytes);
// Polynomial 0x8408 (0x1021 reflected), initial value 0, no final exclusive-or.
quint16 crc16Kermit(QByteArrayView bytes);
