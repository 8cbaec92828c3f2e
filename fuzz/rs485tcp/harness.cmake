tarvik_add_fuzzer(rs485tcp
    SOURCES ${PROJECT_SOURCE_DIR}/backend/hardware/router_devices/rs485/tcp/rs485tcpanswer.cpp
    REPLAY_LIBS tarvik_router_devices)
