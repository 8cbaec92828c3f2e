// Registers the native types that device components use as the QML module
// "tarvik.backend" 1.0, for every engine of the process. Safe to call from any thread
// and any number of times; the first call registers.
#pragma once

void registerBackendQmlTypes();
