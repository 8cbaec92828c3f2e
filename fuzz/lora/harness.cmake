tarvik_add_fuzzer(lora
    SOURCES ${PROJECT_SOURCE_DIR}/backend/hardware/host_devices/loramodemlines.cpp
        ${PROJECT_SOURCE_DIR}/backend/hardware/host_devices/serialpacket.cpp
        ${PROJECT_SOURCE_DIR}/backend/hardware/host_devices/crc16.cpp
    REPLAY_LIBS tarvik_host_devices)
