set(state ${PROJECT_SOURCE_DIR}/backend/state)
tarvik_add_fuzzer(bundlearchive SOURCES ${state}/view3dbundlearchive.cpp ${state}/zipentries.cpp
    LIBS tarvik_storage tarvik_conversion QuaZip::QuaZip
    REPLAY_LIBS tarvik_state)
