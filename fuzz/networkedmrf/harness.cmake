tarvik_add_fuzzer(networkedmrf
    SOURCES ${PROJECT_SOURCE_DIR}/backend/hardware/host_devices/networkedmrfmessage.cpp
    REPLAY_LIBS tarvik_host_devices)
