tarvik_add_fuzzer(securos
    SOURCES ${PROJECT_SOURCE_DIR}/backend/hardware/router_devices/rest/securos/securosreplies.cpp
    REPLAY_LIBS tarvik_router_devices)
