tarvik_add_fuzzer(dali
    SOURCES ${PROJECT_SOURCE_DIR}/backend/hardware/router_devices/dali/dalianswer.cpp
        ${PROJECT_SOURCE_DIR}/backend/hardware/router_devices/dali/dalirouterrequest.cpp
    REPLAY_LIBS tarvik_router_devices)
